// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import type { Bookmark } from "../../store";
import { setDeletionSink, type DeletionRequest } from "../../sync/deletes";
import { BookmarksPanel } from "./BookmarksPanel";
import { book, fakeDoc, freshStore, live } from "./testkit";
import { useBookmarks } from "./useBookmarks";

vi.mock("../../store", (orig) => import("./testkit").then((k) => k.storeModule(orig)));

const NOW = 1_700_000_000_000;
const repo = () => live.store!.repo;
const bm = (id: string, bookId: string, page = 0): Bookmark => ({ id, bookId, page, label: `第 ${page + 1} 页`, createdAt: NOW - 1000 });

beforeEach(async () => {
  await freshStore();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  repo().saveBooks([book("A"), book("B")]);
});
afterEach(() => {
  cleanup();
  setDeletionSink(null);
  vi.useRealTimers();
});

function useFor(bookId: string, page = 2, doc = fakeDoc(10, 5)) {
  const onJump = vi.fn<(page: number) => void>();
  const view = renderHook(() => useBookmarks({ book: book(bookId), doc, page, pageCount: 10, onJump }));
  return { hook: () => view.result.current, onJump };
}

describe("useBookmarks", () => {
  it("adds in one book without touching another's, twice in one millisecond with two ids", () => {
    repo().setBookmarks([bm("b1", "B", 4), bm("a0", "A")]);
    const { hook } = useFor("A");
    act(() => hook().add());
    act(() => hook().add());
    const ids = hook().bookmarks.map((b) => b.id);
    expect(ids).toEqual(["a0", "bm_" + NOW.toString(36), "bm_" + (NOW + 1).toString(36)]);
    expect(hook().bookmarks[1]).toMatchObject({ page: 2, label: "第 3 页", blockIdx: 10, offset: 0, createdAt: NOW });
    expect(repo().listBookmarks("B")).toEqual([bm("b1", "B", 4)]);
  });

  it("keeps the bookmarks of a removed book (still stored, no longer listed)", () => {
    repo().setBookmarks([bm("x1", "removed")]);
    repo().setProgress({ bookId: "removed", page: 0, ratio: 0, updatedAt: 1 });
    const { hook } = useFor("A");
    act(() => hook().add());
    expect(repo().listBookmarks("removed")).toHaveLength(1);
    expect(repo().countBookmarks()).toBe(2);
  });

  it("keeps bookmarks of books it knows nothing of when it adds one", () => {
    repo().setBookmarks([bm("x1", "unknown")]);
    const { hook } = useFor("A");
    act(() => hook().add());
    expect(repo().countBookmarks()).toBe(2);
    expect(repo().listBookmarks("unknown").map((b) => b.id)).toEqual(["x1"]);
  });

  it("deletes one bookmark and queues its deletion through the registered sink", () => {
    const queued: DeletionRequest[] = [];
    setDeletionSink((r) => queued.push(r));
    repo().setBookmarks([bm("a1", "A"), bm("b1", "B"), bm("a2", "A")]);
    const { hook } = useFor("A");
    act(() => hook().remove("a1"));
    act(() => hook().remove("b1")); // another book's: not this view's to delete
    expect(hook().bookmarks.map((b) => b.id)).toEqual(["a2"]);
    expect(repo().listBookmarks("B")).toHaveLength(1);
    expect(queued).toEqual([{ type: "bookmark", id: "a1", bookId: "A" }]);
  });

  it("jumps by the anchor in the current layout, clamped to the book", () => {
    const made = { ...bm("a1", "A", 1), blockIdx: 40, offset: 0 };
    const { hook, onJump } = useFor("A", 0, fakeDoc(10, 5));
    expect(hook().pageOf(made)).toBe(8);
    hook().jump(made);
    hook().jump({ ...made, blockIdx: 500 });
    expect(onJump.mock.calls).toEqual([[8], [9]]);
  });
});

describe("BookmarksPanel", () => {
  const props = (bookmarks: Bookmark[]) => ({
    bookmarks, page: 4, pageOf: (b: Bookmark) => b.page + 10,
    onAdd: vi.fn(), onJump: vi.fn(), onDelete: vi.fn(), onClose: vi.fn(),
  });

  it("shows the count, the add button for the current page and the empty text", () => {
    const p = props([]);
    render(<BookmarksPanel {...p} />);
    expect(screen.getByText("书签 · 0")).toBeTruthy();
    expect(screen.getByText("还没有书签。")).toBeTruthy();
    fireEvent.click(screen.getByText("+ 添加当前页（第 5 页）"));
    fireEvent.click(screen.getByTitle("关闭书签"));
    expect(p.onAdd).toHaveBeenCalledTimes(1);
    expect(p.onClose).toHaveBeenCalledTimes(1);
  });

  it("lists items with label, page, time and delete", () => {
    const b = { ...bm("a1", "A", 2), createdAt: new Date(2026, 2, 5, 9, 7).getTime() };
    const p = props([b]);
    const { container } = render(<BookmarksPanel {...p} />);
    const jump = screen.getByTitle("跳到书签所在页");
    expect(jump.textContent).toBe("第 3 页P 13");
    expect(container.querySelector(".bm-time")?.textContent).toMatch(/^3\/5 09:07$|^3月5日 09:07$/);
    fireEvent.click(jump);
    fireEvent.click(screen.getByText("删除"));
    expect(p.onJump).toHaveBeenCalledWith(b);
    expect(p.onDelete).toHaveBeenCalledWith("a1");
    expect(container.querySelector(".bm-panel .mark-item.c-yellow")).toBeTruthy();
  });
});
