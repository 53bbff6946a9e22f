// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { repo, type Mark, type ReaderSettings } from "../../store";
import { DEFAULT_FONT_FAMILY } from "../../store/records/readerSettings";
import { SettingsPage, type SettingsPageProps } from "./SettingsPage";
import { draftsValue } from "./pages";
import { sliderPercent } from "./controls";
import * as library from "../../library";

const DAY = 24 * 60 * 60 * 1000;
const midnight = (t: number) => {
  const d = new Date(t);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
};
const SETTINGS = { ...repo.getSettings(), fontSize: 18, lineHeight: 1.8, paraSpacing: 0.5, fontFamily: DEFAULT_FONT_FAMILY } as ReaderSettings;

const mark = (i: number, bookId: string, over: Partial<Mark> = {}): Mark => ({
  id: `m${bookId}${i}`, bookId, blockIdx: 0, start: 0, end: 1, text: `划线${i}`, color: "yellow", note: "", createdAt: 1_700_000_000_000 + i * 1000, ...over,
});

function renderPage(over: Partial<SettingsPageProps> = {}) {
  const props: SettingsPageProps = {
    open: true, onClose: vi.fn(), settings: SETTINGS, onSettings: vi.fn(), version: "0.2.64", build: "20261129-165529",
    update: { status: "idle" }, onCheckUpdate: vi.fn(), onFeedback: vi.fn(), onExportBook: vi.fn(), ...over,
  };
  const view = render(<SettingsPage {...props} />);
  return { props, view, rerender: (more: Partial<SettingsPageProps>) => view.rerender(<SettingsPage {...props} {...more} />) };
}

const title = () => document.querySelector(".set-title")!.textContent;
const rowValue = (testId: string) => screen.getByTestId(testId).querySelector(".set-row-value")?.textContent ?? "";

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(repo, "listBooks").mockReturnValue([]);
  vi.spyOn(repo, "listMarksAll").mockReturnValue([]);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("settings root", () => {
  const now = Date.now();
  const draft = (id: string, scheduledAt: number) => ({ id, text: "正文", title: id, platform: "xiaohongshu", status: scheduledAt ? "scheduled" : "draft", scheduledAt, createdAt: now, updatedAt: now });
  it.each([
    ["no drafts", [], ""],
    ["two drafts, one due", [draft("a", midnight(now) - DAY), draft("b", 0)], "1 条待发"],
    ["two drafts, none due", [draft("a", midnight(now) + 3 * DAY), draft("b", 0)], "2 条"],
  ])("drafts row with %s shows %j", (_, drafts, want) => {
    localStorage.setItem("qm.drafts", JSON.stringify(drafts));
    renderPage();
    expect(rowValue("settings-drafts")).toBe(want);
  });

  it.each([
    [{ total: 0, due: 0 }, ""],
    [{ total: 3, due: 2 }, "2 条待发"],
    [{ total: 3, due: 0 }, "3 条"],
  ])("draftsValue(%j) = %j", (counts, want) => expect(draftsValue(counts)).toBe(want));

  it("counts metrics entries and marks with notes", () => {
    localStorage.setItem("qm.metrics", JSON.stringify([{ id: "m1", title: "a" }, { id: "m2", title: "b" }]));
    vi.mocked(repo.listMarksAll).mockReturnValue([mark(1, "b"), mark(2, "b", { note: "  想法 " }), mark(3, "b", { note: "   " })]);
    renderPage();
    expect(rowValue("settings-metrics")).toBe("2 篇");
    expect(within(screen.getByTestId("settings-marks")).getByText("划线 3 条 · 笔记 1 条")).toBeTruthy();
  });

  it("shows the logged-out account card and the marks hint when there is nothing", () => {
    renderPage();
    const card = screen.getByTestId("settings-account-card");
    expect(card.textContent).toContain("登录 / 注册");
    expect(card.textContent).toContain("登录后可云端拆书与同步");
    expect(screen.getByText("还没有划线，长按正文选中文字即可")).toBeTruthy();
    expect(screen.queryByText("书城")).toBeNull();
  });

  it("changes one field per control and draws the slider fill at its share of the track", () => {
    const { props } = renderPage();
    const size = screen.getByLabelText("字号");
    fireEvent.change(size, { target: { value: "21" } });
    expect(props.onSettings).toHaveBeenLastCalledWith({ ...SETTINGS, fontSize: 21 });
    const line = screen.getByLabelText("行距").closest(".set-slider")!;
    expect(line.querySelector(".set-ctl-value")!.textContent).toBe("1.8");
    expect((line.querySelector(".set-track-fill") as HTMLElement).style.width).toBe(`${sliderPercent(1.8, 1.2, 2.6)}%`);
    expect(sliderPercent(30, 14, 24)).toBe(100);
    expect(sliderPercent(10, 14, 24)).toBe(0);
  });

  it("leaves every font pill off for an unknown stored list and keeps it until another is chosen", () => {
    const old = "'Old Font', serif";
    const { props } = renderPage({ settings: { ...SETTINGS, fontFamily: old } });
    const more = screen.getByTestId("settings-more");
    expect(more.getAttribute("aria-expanded")).toBe("false");
    fireEvent.click(more);
    const pills = document.querySelectorAll(".set-pill");
    expect(pills).toHaveLength(6);
    expect(document.querySelectorAll(".set-pill.on")).toHaveLength(0);
    expect(props.onSettings).not.toHaveBeenCalled();
    // the theme and background fall back to their defaults when unset
    expect(screen.getByRole("button", { name: "羊皮纸", pressed: true }).textContent).toBe("✓");
    expect(screen.getByRole("button", { name: "水墨屏", pressed: true })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "楷体" }));
    expect(props.onSettings).toHaveBeenLastCalledWith({ ...SETTINGS, fontFamily: "KaiTi, 楷体, STKaiti, 'Kaiti SC', BiauKai, serif" });
  });
});

describe("settings pages", () => {
  it("goes back to the root on Escape from a sub-page and closes on a second Escape", () => {
    const { props } = renderPage();
    fireEvent.click(screen.getByText("内容资产库"));
    expect(title()).toBe("内容资产库");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(title()).toBe("");
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it("opens at the asked page and starts again there at each opening", () => {
    const { rerender } = renderPage({ initialPage: "about" });
    expect(title()).toBe("关于 Quillmar");
    expect(screen.getByText("0.2.64 · 20261129-165529")).toBeTruthy();
    expect(screen.getByText("手动检查是否有新版本")).toBeTruthy();
    fireEvent.click(screen.getByTestId("settings-privacy"));
    expect(title()).toBe("隐私说明");
    rerender({ initialPage: "about", open: false });
    expect(document.querySelector(".set-page")).toBeNull();
    rerender({ initialPage: "about", open: true });
    expect(title()).toBe("关于 Quillmar");
    fireEvent.click(screen.getByLabelText("返回"));
    expect(title()).toBe("");
  });

  it("groups marks by book, newest group first, under 未知书籍 for a removed book, showing 30 of 31", () => {
    vi.mocked(repo.listBooks).mockReturnValue([{ id: "kept", title: "论语" } as never]);
    const many = Array.from({ length: 31 }, (_, i) => mark(i, "kept", { note: i === 30 ? "最新的想法" : "" }));
    vi.mocked(repo.listMarksAll).mockReturnValue([mark(100, "gone", { text: "" }), ...many]);
    renderPage({ initialPage: "marks" });
    const groups = screen.getAllByTestId("settings-mark-group");
    expect(groups.map((g) => g.querySelector(".set-group-title")!.textContent)).toEqual(["未知书籍1 条", "论语31 条"]);
    expect(within(groups[0]).getByText("（原文已缺失）")).toBeTruthy();
    expect(groups[1].querySelectorAll(".set-mark")).toHaveLength(30);
    expect(groups[1].querySelector(".set-mark-text")!.textContent).toBe("划线30");
    expect(groups[1].querySelector(".set-mark-note")!.textContent).toBe("最新的想法");
    expect(within(groups[1]).getByText("还有 1 条未显示")).toBeTruthy();
  });

  it("shows the empty marks page when the listing fails", () => {
    vi.mocked(repo.listMarksAll).mockImplementation(() => {
      throw new Error("locked");
    });
    renderPage({ initialPage: "marks" });
    expect(screen.getByText("还没有划线。阅读时长按正文选中文字，即可划线或写笔记。")).toBeTruthy();
  });

  it("counts, cleans up and reports the records that removed books left behind", async () => {
    vi.spyOn(library, "checkStorageWarning").mockResolvedValue({ warn: false, text: "本地数据已占用约 2.0 MB。", usage: { usage: 0, quota: 0, ratio: 0, estimated: true } });
    const counts = vi.spyOn(library, "countOrphans").mockReturnValue({ orphanMarks: 3, orphanBookmarks: 1, orphanProgress: 0, orphanCards: 1 });
    const clean = vi.spyOn(library, "cleanupOrphans").mockResolvedValue(5);
    renderPage({ initialPage: "storage" });
    await act(async () => undefined);
    expect(screen.getByTestId("settings-usage").textContent).toBe("本地数据已占用约 2.0 MB。");
    expect(screen.getByText("可清理 5 项（已删除书籍的残留）")).toBeTruthy();
    counts.mockReturnValue({ orphanMarks: 0, orphanBookmarks: 0, orphanProgress: 0, orphanCards: 0 });
    await act(async () => fireEvent.click(screen.getByTestId("settings-cleanup")));
    expect(clean).toHaveBeenCalledTimes(1);
    expect(screen.getByText("已清理 5 项无效数据")).toBeTruthy();
    expect(screen.getByText("可清理 0 项（已删除书籍的残留）")).toBeTruthy();
    clean.mockResolvedValue(0);
    await act(async () => fireEvent.click(screen.getByTestId("settings-cleanup")));
    expect(screen.getByText("没有可清理的无效数据")).toBeTruthy();
  });
});
