// The behaviour every kind of book document shares, as one suite each kind's tests run with a small
// document of its own. The document must hold at least one image block at `imageBlock` (or -1 when the
// kind has none) and its first text block must be at `textBlock`. Kinds without text (comics) say
// `textless`: they read no text and find nothing.
import { describe, expect, it } from "vitest";
import { tocEntryPageIndex } from "../toc";
import type { BookDocument } from "../types";

export type ContractFixture =
  | {
      /** A fresh document whose text holds "ab" at least 501 times in all. */
      open(): Promise<BookDocument>;
      textBlock: number;
      imageBlock: number;
      /** The whole text of `textBlock`. */
      textOfTextBlock: string;
    }
  | { open(): Promise<BookDocument>; textless: true };

export function describeDocumentContract(kind: string, f: ContractFixture): void {
  if ("textless" in f) {
    describeTextless(kind, f.open);
    return;
  }
  describe(`${kind}: book document contract`, () => {
    it("reads a whole block with 0..1e9, nothing of an image or a missing block", async () => {
      const doc = await f.open();
      expect(doc.textOfRange?.({ blockIdx: f.textBlock, start: 0, end: 1e9 })).toBe(f.textOfTextBlock);
      if (f.imageBlock >= 0) expect(doc.textOfRange?.({ blockIdx: f.imageBlock, start: 0, end: 1e9 })).toBe("");
      expect(doc.textOfRange?.({ blockIdx: 1e6, start: 0, end: 5 })).toBe("");
      doc.destroy();
    });

    it("finds no hits for a blank query and at most 500 for a frequent one", async () => {
      const doc = await f.open();
      expect(await doc.search("  \t ")).toEqual([]);
      const hits = await doc.search("AB");
      expect(hits).toHaveLength(500);
      expect(hits.every((h, i) => i === 0 || h.blockIdx > hits[i - 1].blockIdx || h.start >= hits[i - 1].end)).toBe(true);
      doc.destroy();
    });

    it("opens a TOC entry of page 0 at the first page and one past the end at the last", async () => {
      const doc = await f.open();
      await doc.render(0, 400, 600, 1);
      expect(tocEntryPageIndex({ title: "", page: 0, children: [] }, doc.pageCount)).toBe(0);
      expect(tocEntryPageIndex({ title: "", page: doc.pageCount + 5, children: [] }, doc.pageCount)).toBe(doc.pageCount - 1);
      for (const e of doc.toc) expect(e.page).toBeGreaterThanOrEqual(1);
      doc.destroy();
    });
  });
}

function describeTextless(kind: string, open: () => Promise<BookDocument>): void {
  describe(`${kind}: book document contract (no text)`, () => {
    it("reads no text and finds nothing", async () => {
      const doc = await open();
      expect(doc.textOfRange?.({ blockIdx: 0, start: 0, end: 1e9 }) ?? "").toBe("");
      expect(await doc.search("  \t ")).toEqual([]);
      expect(await doc.search("AB")).toEqual([]);
      doc.destroy();
    });

    it("has pages, TOC entries at 1-based pages inside the book, and marks on its pages", async () => {
      const doc = await open();
      await doc.render(0, 400, 600, 1);
      expect(doc.pageCount).toBeGreaterThan(0);
      for (const e of doc.toc) expect(e.page).toBeGreaterThanOrEqual(1);
      for (const e of doc.toc) expect(tocEntryPageIndex(e, doc.pageCount)).toBeLessThan(doc.pageCount);
      expect(doc.pageOfMark({ blockIdx: 1e6, start: 0, end: 0 })).toBe(doc.pageCount - 1);
      expect(doc.pageOfMark({ blockIdx: -3, start: 0, end: 0 })).toBe(0);
      doc.destroy();
    });
  });
}
