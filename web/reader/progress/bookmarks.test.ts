import { describe, expect, it } from "vitest";
import type { Bookmark } from "../../store";
import { bookmarkPage, makeBookmark, uniqueBookmarkId, withBookmark, withoutBookmark } from "./bookmarks";
import { fakeDoc } from "./testkit";
import { readStripOffset, stripScrollKey, STRIP_PREFIX, writeStripOffset } from "./stripOffsets";

const NOW = 1_700_000_000_000;
const bm = (id: string, bookId: string, extra: Partial<Bookmark> = {}): Bookmark => ({ id, bookId, page: 0, label: "第 1 页", createdAt: 1, ...extra });

describe("bookmarks", () => {
  it("ids are bm_ and the time in base 36, moved on by a millisecond while taken", () => {
    const first = "bm_" + NOW.toString(36);
    expect(uniqueBookmarkId(NOW, new Set())).toBe(first);
    expect(uniqueBookmarkId(NOW, new Set([first, "bm_" + (NOW + 1).toString(36)]))).toBe("bm_" + (NOW + 2).toString(36));
  });

  it("a new bookmark carries the page, its label and the page's line anchor when the document has one", () => {
    expect(makeBookmark({ bookId: "b", page: 4, doc: fakeDoc(10, 3), now: NOW, taken: new Set() })).toEqual({
      id: "bm_" + NOW.toString(36), bookId: "b", page: 4, label: "第 5 页", createdAt: NOW, blockIdx: 12, offset: 0,
    });
    const plain = makeBookmark({ bookId: "b", page: 0, doc: fakeDoc(1, 1, { lineAtPage: () => null }), now: NOW, taken: new Set() });
    expect(plain).not.toHaveProperty("blockIdx");
  });

  it("after a relayout a bookmark opens the page of its anchor; without an anchor or pageOfLine its stored page", () => {
    const made = makeBookmark({ bookId: "b", page: 6, doc: fakeDoc(10, 2), now: NOW, taken: new Set() });
    const biggerFont = fakeDoc(40, 1, { pageOfLine: (x) => x.blockIdx * 2 });
    expect(bookmarkPage(made, biggerFont)).toBe(24);
    expect(bookmarkPage({ ...made, offset: undefined }, biggerFont)).toBe(6);
    expect(bookmarkPage(made, fakeDoc(40, 1, { pageOfLine: undefined }))).toBe(6);
    expect(bookmarkPage(made, null)).toBe(6);
  });

  it("table writes keep every other book's bookmarks in place", () => {
    const all = [bm("a1", "A"), bm("b1", "B"), bm("a2", "A")];
    expect(withBookmark(all, bm("a3", "A")).map((b) => b.id)).toEqual(["a1", "b1", "a2", "a3"]);
    expect(withoutBookmark(all, "A", "a1").map((b) => b.id)).toEqual(["b1", "a2"]);
    expect(withoutBookmark(all, "A", "b1")).toEqual(all);
  });
});

describe("strip offsets", () => {
  const memory = () => {
    const m = new Map<string, string>();
    return { m, getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v) };
  };

  it("keys by kind and book", () => {
    expect(stripScrollKey("b1", STRIP_PREFIX.comic)).toBe("qm.comicStrip.b1");
    expect(stripScrollKey("b1", STRIP_PREFIX.pdf)).toBe("qm.pdfScroll.b1");
    expect(stripScrollKey("b1")).toBe("qm.strip.b1");
  });

  it.each([
    ["missing", undefined, 0],
    ["empty", "", 0],
    ["not a number", "abc", 0],
    ["a number", "1234", 1234],
  ])("reads a %s value as expected", (_n, raw, want) => {
    const s = memory();
    if (raw !== undefined) s.m.set("k", raw);
    expect(readStripOffset("k", s)).toBe(want);
  });

  it("writes the rounded offset and ignores storage failures", () => {
    const s = memory();
    writeStripOffset("k", 812.6, s);
    expect(s.m.get("k")).toBe("813");
    const broken = { getItem: () => { throw new Error("blocked"); }, setItem: () => { throw new Error("full"); } };
    expect(() => writeStripOffset("k", 1, broken)).not.toThrow();
    expect(readStripOffset("k", broken)).toBe(0);
  });
});
