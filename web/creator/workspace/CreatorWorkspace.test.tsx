// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const shelf = vi.hoisted(() => ({ books: [{ id: "b1", title: "原则" }, { id: "b2", title: "置身事内" }] }));
vi.mock("../../store", () => ({ repo: { listBooks: () => shelf.books } }));
vi.mock("../../ai/profile", () => ({ CreatorProfileDrawer: (p: { open: boolean }) => (p.open ? <aside aria-label="风格设置" /> : null) }));

import { CreatorWorkspaceView } from "./CreatorWorkspaceView";
import { WORKSPACE_PANES } from "./CreatorWorkspacePanes";
import { getCreatorWorkspace, openCreatorWorkspace, resetCreatorWorkspace } from "./state";

const saved = { ...WORKSPACE_PANES };
beforeEach(() => {
  resetCreatorWorkspace();
  // stand-ins that show what they were given
  WORKSPACE_PANES.studio = (p) => <div data-testid="pane">{"studio:" + (p.bookId ?? "")}</div>;
  WORKSPACE_PANES.assets = () => <div data-testid="pane">assets</div>;
  WORKSPACE_PANES.calendar = () => <div data-testid="pane">calendar</div>;
});
afterEach(() => {
  cleanup();
  Object.assign(WORKSPACE_PANES, saved);
});

const title = () => document.querySelector(".cw-title")!.textContent;
const sub = () => document.querySelector(".cw-sub")?.textContent ?? null;
const nav = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

function mount(open: Parameters<typeof openCreatorWorkspace>[0] = {}) {
  openCreatorWorkspace(open);
  return render(<CreatorWorkspaceView />);
}

describe("creator workspace view", () => {
  it.each([
    { open: {}, title: "小红书工作区", sub: null, pane: "studio:" },
    { open: { bookId: "b2" }, title: "《置身事内》", sub: "小红书", pane: "studio:b2" },
    { open: { bookId: "gone", platform: "zhihu" }, title: "知乎工作区", sub: null, pane: "studio:gone" },
    { open: { view: "assets" as const }, title: "知识库", sub: null, pane: "assets" },
    { open: { view: "calendar" as const, bookId: "b1" }, title: "发布日历", sub: null, pane: "calendar" },
  ])("opened with $open shows $title", ({ open, title: t, sub: s, pane }) => {
    mount(open);
    expect(title()).toBe(t);
    expect(sub()).toBe(s);
    expect(screen.getByTestId("pane").textContent).toBe(pane);
    expect(!!document.querySelector(".cw-batch")).toBe(pane.startsWith("studio"));
  });

  it("choosing 抖音 in the calendar view switches to the studio for 抖音; the more platforms follow the table", () => {
    mount({ view: "calendar" });
    expect(document.querySelector(".cw-platform.on")).toBeNull();
    nav("抖音");
    expect(getCreatorWorkspace()).toMatchObject({ view: "studio", platform: "douyin" });
    expect(title()).toBe("抖音工作区");
    expect(document.querySelector(".cw-platform.on")!.textContent).toBe("抖音");
    nav("更多平台");
    expect([...document.querySelectorAll(".cw-platform")].map((b) => b.textContent)).toEqual(["小红书", "抖音", "公众号", "知乎", "微博", "头条", "简书", "豆瓣"]);
    nav("收起更多");
    expect(document.querySelectorAll(".cw-platform")).toHaveLength(4);
  });

  it("批量出稿 raises the batch request; 风格设置 opens the style drawer; 退出, 返回阅读 and Escape close", () => {
    mount({ bookId: "b1" });
    nav("批量出稿");
    expect(getCreatorWorkspace().batchReq).toBe(1);
    nav("风格设置");
    expect(screen.getByLabelText("风格设置", { selector: "aside" })).toBeTruthy();
    for (const close of [() => nav("退出"), () => nav("返回阅读"), () => fireEvent.keyDown(window, { key: "Escape" })]) {
      act(() => openCreatorWorkspace());
      close();
      expect(getCreatorWorkspace().open).toBe(false);
    }
    // nothing is reset by closing
    expect(getCreatorWorkspace()).toMatchObject({ view: "studio", bookId: "b1", platform: "xiaohongshu" });
  });

  it("a later opening for another book shows that book in the head and the studio", () => {
    mount({ bookId: "b1" });
    act(() => openCreatorWorkspace({ bookId: "b2" }));
    expect(title()).toBe("《置身事内》");
    expect(screen.getByTestId("pane").textContent).toBe("studio:b2");
  });
});
