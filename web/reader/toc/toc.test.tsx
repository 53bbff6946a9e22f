// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import { emptyMeta, type TocEntry } from "../../formats";
import { ROWS_PER_FRAME, TocPanel, type TocPanelProps } from "./TocPanel";
import { branchKeys, isTocEntryActive, tocJumpPage } from "./tocTree";
import { tocOpenAtStart, useToc } from "./useToc";

afterEach(cleanup);

const e = (title: string, page: number, children: TocEntry[] = []): TocEntry => ({ title, page, children });
// 第一章 > (1.1 > 1.1.1, 1.2), 第二章 > 2.1, 附录
const TOC = [e("第一章", 1, [e("1.1", 2, [e("1.1.1", 3)]), e("1.2", 5)]), e("第二章", 8, [e("2.1", 9)]), e("附录", 12)];

describe("contents tree", () => {
  it.each([
    ["page 0 (unknown)", 0, false, 0],
    ["page 1", 1, false, 0],
    ["beyond the end", 99, false, 19],
    ["page index 7 in a spread", 8, true, 6],
    ["page index 6 in a spread", 7, true, 6],
  ])("%s opens %s", (_, page, spread, want) => {
    expect(tocJumpPage(e("x", page), 20, spread)).toBe(want);
  });

  it("an entry is active on its page, or on either page of the spread shown", () => {
    const entry = e("x", 8); // index 7
    expect(isTocEntryActive(entry, 20, 7, false)).toBe(true);
    expect(isTocEntryActive(entry, 20, 6, false)).toBe(false);
    expect(isTocEntryActive(entry, 20, 6, true)).toBe(true);
    expect(isTocEntryActive(entry, 20, 8, true)).toBe(false);
  });

  it("names branches by their paths", () => {
    expect(branchKeys(TOC)).toEqual(["0", "0.0", "1"]);
  });

  it("starts open only in a window 920 to 1500 wide", () => {
    expect([919, 920, 1500, 1501].map(tocOpenAtStart)).toEqual([false, true, true, false]);
  });
});

describe("contents panel", () => {
  function Harness(p: Partial<TocPanelProps> & { openKey?: number }) {
    const state = useToc(TOC, p.openKey ?? 0, true);
    return (
      <TocPanel
        toc={TOC}
        meta={emptyMeta()}
        page={0}
        pageCount={20}
        spread={false}
        collapsed={state.collapsed}
        onFlip={state.flip}
        onExpandAll={state.expandAll}
        onCollapseAll={state.collapseAll}
        onJump={vi.fn()}
        onClose={vi.fn()}
        {...p}
      />
    );
  }
  const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

  it("folds and unfolds one branch; the fold-all buttons follow the folded set", () => {
    render(<Harness />);
    expect(button("全部展开").disabled).toBe(true);
    expect(button("全部折叠").disabled).toBe(false);
    fireEvent.click(screen.getAllByTitle("折叠子目录")[0]);
    expect(screen.queryByText("1.1")).toBeNull();
    expect(screen.getByTitle("展开子目录").textContent).toBe("▸");
    expect(button("全部展开").disabled).toBe(false);
    expect(button("全部折叠").disabled).toBe(false);
    fireEvent.click(button("全部折叠"));
    expect(button("全部折叠").disabled).toBe(true);
    expect(screen.queryByText("2.1")).toBeNull();
    fireEvent.click(button("全部展开"));
    expect(screen.getByText("1.1.1")).toBeTruthy();
    expect(button("全部展开").disabled).toBe(true);
  });

  it("jumps to an entry's page and marks the entry of the page shown", () => {
    const onJump = vi.fn();
    render(<Harness onJump={onJump} page={4} />);
    fireEvent.click(button("第二章"));
    expect(onJump).toHaveBeenCalledWith(7);
    expect(button("1.2").getAttribute("aria-current")).toBe("page");
    expect(button("第一章").getAttribute("aria-current")).toBeNull();
  });

  it("unfolds everything when another book opens", () => {
    const view = render(<Harness openKey={1} />);
    fireEvent.click(button("全部折叠"));
    view.rerender(<Harness openKey={2} />);
    expect(screen.getByText("1.1.1")).toBeTruthy();
  });

  it("shows the book's details in order, and no fold buttons for a single entry", () => {
    const meta = { ...emptyMeta(), publisher: "某出版社", isbn: "978-7", volume: 3, direction: "rtl" as const, tags: ["热血", "冒险"], description: "简介" };
    const { container } = render(<Harness toc={[e("唯一", 1)]} meta={meta} />);
    const rows = [...container.querySelectorAll(".toc-details > *")].map((n) => n.textContent);
    expect(rows).toEqual(["出版社：某出版社", "卷号：3", "ISBN：978-7", "阅读方向：从右向左（日漫）", "热血冒险", "简介"]);
    expect(screen.queryByText("全部展开")).toBeNull();
  });

  it("without publisher, ISBN, description or volume there are no details", () => {
    const { container } = render(<Harness meta={{ ...emptyMeta(), direction: "ltr" }} />);
    expect(container.querySelector(".toc-details")).toBeNull();
  });

  it("opens an entry's page in the layout current at the click, after a relayout replaced every entry", () => {
    const onJump = vi.fn();
    const view = render(<Harness onJump={onJump} />);
    const relaid = [e("第一章", 1, [e("1.1", 3, [e("1.1.1", 4)]), e("1.2", 7)]), e("第二章", 15, [e("2.1", 16)]), e("附录", 19)];
    view.rerender(<Harness onJump={onJump} toc={relaid} page={6} />);
    fireEvent.click(button("第二章"));
    expect(onJump).toHaveBeenLastCalledWith(14);
    expect(button("1.2").getAttribute("aria-current")).toBe("page");
  });

  it("puts a long contents list into the page over a few frames, every entry in the end", async () => {
    const long = Array.from({ length: ROWS_PER_FRAME * 3 + 5 }, (_, i) => e(`第${i + 1}章`, i + 1));
    const { container } = render(<Harness toc={long} pageCount={long.length} />);
    expect(container.querySelectorAll(".toc-title").length).toBe(ROWS_PER_FRAME);
    await waitFor(() => expect(container.querySelectorAll(".toc-title").length).toBe(long.length));
    fireEvent.click(button(`第${long.length}章`));
  });

  it("useToc toggles and closes", () => {
    const h = renderHook(() => useToc(TOC, 0, false));
    act(() => h.result.current.toggle());
    expect(h.result.current.open).toBe(true);
    act(() => h.result.current.close());
    expect(h.result.current.open).toBe(false);
  });
});
