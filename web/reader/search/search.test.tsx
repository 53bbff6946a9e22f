// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { FlowBook, type BookDocument, type SearchHit } from "../../formats";
import { installFakePlatform } from "../../formats/testkit/fakes";
import { hitPage, hitRange, nextHit } from "./hitPage";
import { SearchPanel, type SearchPanelProps } from "./SearchPanel";
import { SEARCH_DELAY_MS, useBookSearch } from "./useBookSearch";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const hit = (page: number, blockIdx = page, start = 0, snippet = "x"): SearchHit => ({ page, blockIdx, start, end: start + 1, snippet });

/** A document whose search answers when the test says so. */
function slowDoc() {
  const calls: { q: string; signal?: AbortSignal; answer(h: SearchHit[]): void; fail(): void }[] = [];
  const doc = {
    search: vi.fn((q: string, signal?: AbortSignal) => new Promise<SearchHit[]>((ok, no) => calls.push({ q, signal, answer: ok, fail: () => no(new Error("x")) }))),
  } as unknown as BookDocument;
  return { doc, calls };
}

describe("searching as the user types", () => {
  it("types 'the' then 'then' within the delay: one search, for 'then'", async () => {
    vi.useFakeTimers();
    const { doc, calls } = slowDoc();
    const view = renderHook(({ q }) => useBookSearch(doc, true, q), { initialProps: { q: "the" } });
    act(() => vi.advanceTimersByTime(200));
    view.rerender({ q: "then " });
    expect(view.result.current.searching).toBe(true);
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    expect(calls.map((c) => c.q)).toEqual(["then"]);
    await act(async () => calls[0].answer([hit(3)]));
    expect(view.result.current).toEqual({ hits: [hit(3)], searching: false });
  });

  it("aborts a search overtaken while it runs and drops its result", async () => {
    vi.useFakeTimers();
    const { doc, calls } = slowDoc();
    const view = renderHook(({ q }) => useBookSearch(doc, true, q), { initialProps: { q: "old" } });
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    view.rerender({ q: "new" });
    expect(calls[0].signal?.aborted).toBe(true);
    await act(async () => calls[0].answer([hit(1)]));
    expect(view.result.current.hits).toEqual([]);
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    await act(async () => calls[1].answer([hit(2)]));
    expect(view.result.current.hits).toEqual([hit(2)]);
  });

  it.each([
    ["a query of spaces", "   ", true],
    ["a closed panel", "word", false],
  ])("%s: no search and no hits", (_, q, open) => {
    vi.useFakeTimers();
    const { doc } = slowDoc();
    const view = renderHook(() => useBookSearch(doc, open, q));
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS * 2));
    expect(doc.search).not.toHaveBeenCalled();
    expect(view.result.current).toEqual({ hits: [], searching: false });
  });

  it("a panel opened again reads as searching from its first render, never as the closed panel's or an empty result", async () => {
    vi.useFakeTimers();
    const { doc, calls } = slowDoc();
    // every render's answer: the panel draws each one
    const seen: { open: boolean; searching: boolean }[] = [];
    const view = renderHook(
      ({ open }) => {
        const s = useBookSearch(doc, open, "word");
        seen.push({ open, searching: s.searching });
        return s;
      },
      { initialProps: { open: false } },
    );
    expect(view.result.current).toEqual({ hits: [], searching: false });
    const reopen = () => {
      seen.length = 0;
      view.rerender({ open: true });
      expect(seen.filter((r) => r.open && !r.searching)).toEqual([]);
    };
    reopen();
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    await act(async () => calls[0].answer([hit(4)]));
    expect(view.result.current).toEqual({ hits: [hit(4)], searching: false });
    view.rerender({ open: false });
    reopen();
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    await act(async () => calls[1].answer([hit(4), hit(6)]));
    expect(view.result.current).toEqual({ hits: [hit(4), hit(6)], searching: false });
  });

  it("a failing search gives no hits", async () => {
    vi.useFakeTimers();
    const { doc, calls } = slowDoc();
    const view = renderHook(() => useBookSearch(doc, true, "q"));
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    await act(async () => calls[0].fail());
    expect(view.result.current).toEqual({ hits: [], searching: false });
  });
});

describe("the search panel", () => {
  const props = (p: Partial<SearchPanelProps>): SearchPanelProps => ({
    query: "",
    hits: [],
    searching: false,
    scanned: false,
    onQuery: vi.fn(),
    onJump: vi.fn(),
    onNext: vi.fn(),
    onClose: vi.fn(),
    ...p,
  });

  it.each([
    ["nothing typed", {}, "输入关键词开始搜索"],
    ["searching", { query: "a", searching: true }, "搜索中…"],
    ["500 hits", { query: "a", hits: Array.from({ length: 500 }, (_, i) => hit(i)) }, "共 500 条结果"],
  ])("status line: %s", (_, p, line) => {
    render(<SearchPanel {...props(p)} />);
    expect(screen.getByText(line)).toBeTruthy();
  });

  it("lists the first 100 hits, each jumping to its page", () => {
    const hits = Array.from({ length: 500 }, (_, i) => hit(i));
    const onJump = vi.fn();
    const { container } = render(<SearchPanel {...props({ query: "x", hits, onJump })} />);
    const items = container.querySelectorAll("li.mark-item.c-blue");
    expect(items.length).toBe(100);
    fireEvent.click(screen.getAllByTitle("跳到所在页")[7]);
    expect(onJump).toHaveBeenCalledWith(hits[7]);
    expect(items[7].textContent).toContain("P 8");
  });

  it("marks the query in a snippet, case-insensitively, and keeps book text as text", () => {
    const { container } = render(<SearchPanel {...props({ query: " World ", hits: [hit(0, 0, 0, "<b>Hello</b> world again")] })} />);
    expect(container.querySelector(".hit-keyword")?.textContent).toBe("world");
    expect(container.querySelector("b")).toBeNull();
    expect(container.querySelector(".search-snippet")?.textContent).toBe("<b>Hello</b> world again");
  });

  it("says nothing was found, and warns on a scanned book", () => {
    render(<SearchPanel {...props({ query: " 龙 ", scanned: true })} />);
    expect(screen.getByText("没有找到「龙」。换个词试试（搜索不区分大小写）。")).toBeTruthy();
    expect(screen.getByText(/这是扫描版 PDF，没有文本层/)).toBeTruthy();
  });

  it("takes focus when it opens; Enter asks for the next hit; × closes", () => {
    const p = props({ query: "a" });
    render(<SearchPanel {...p} />);
    const input = screen.getByPlaceholderText("输入关键词，回车搜索");
    expect(document.activeElement).toBe(input);
    fireEvent.keyDown(input, { key: "Enter" });
    expect(p.onNext).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTitle("关闭搜索"));
    expect(p.onClose).toHaveBeenCalled();
  });
});

describe("where a hit is shown", () => {
  const doc = { pageOfMark: (r: { blockIdx: number; start: number }) => r.blockIdx * 10 + Math.floor(r.start / 100) };
  it.each([
    ["refined by the range's page", hit(2, 2, 250), 22],
    ["clamped to the last page", hit(9, 9, 0), 29],
    ["a hit without its range keeps its page", { page: 4, snippet: "" } as SearchHit, 4],
  ])("%s", (_, h, want) => {
    expect(hitPage(h, doc, 30)).toBe(want);
  });

  it("the active range needs block, start and end; the next hit wraps", () => {
    expect(hitRange(hit(1, 2, 3))).toEqual({ blockIdx: 2, start: 3, end: 4 });
    expect(hitRange({ page: 1, snippet: "" } as SearchHit)).toBeNull();
    const hits = [hit(0), hit(1), hit(2)];
    expect(nextHit(hits, null)).toBe(hits[0]);
    expect(nextHit(hits, { ...hits[1], page: 7 })).toBe(hits[2]);
    expect(nextHit(hits, hits[2])).toBe(hits[0]);
    expect(nextHit([], null)).toBeNull();
  });

  it("a hit deep in a long paragraph of a flow book opens the page its text is drawn on", async () => {
    const fake = installFakePlatform();
    try {
      const long = Array.from({ length: 400 }, (_, i) => `word${i}`).join(" ") + " needle at the end";
      const book = new FlowBook("paper");
      book.setContent([{ type: "p", text: "opening" }, { type: "p", text: long }], []);
      book.paginateWith({ fontSize: 19 }, 400, 600);
      const [h] = await book.search("NEEDLE");
      expect(h.page).toBe(book.pageOfBlock(1));
      const page = hitPage(h, book, book.pageCount);
      expect(page).toBeGreaterThan(h.page);
      expect(book.markRects(page, 400, 600, hitRange(h)!).length).toBeGreaterThan(0);
    } finally {
      fake.restore();
    }
  });
});
