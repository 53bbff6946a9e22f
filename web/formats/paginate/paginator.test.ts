import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { approximateContext } from "../linebreak/approx";
import { isNoStart } from "../linebreak/chars";
import { measurerFor, textWidth } from "../linebreak/measure";
import { setPlatform, type WordSegments } from "../platform";
import { installFakePlatform, sampleBlocks, type FakePlatform } from "../testkit/fakes";
import type { BookBlock } from "../types";
import { fontString, pageGeometry, type PageLayout, type PaginateOptions } from "./layout";
import { fitHeader, paginateAll, paginateBlocks } from "./paginator";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

/** Small deterministic PRNG (mulberry32), so failures reproduce from the seed. */
function rng(seed: number) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const PIECES = ["天", "地", "玄", "黄", "，", "。", "“", "”", "abc", "Quillmar", " ", "2024", "！", "（", "）", "𠀀", "supercalifragilistic"];
const TYPES = ["p", "p", "p", "p", "h1", "h2", "h3", "quote"] as const;

function randomBook(r: () => number): BookBlock[] {
  const blocks: BookBlock[] = [];
  const n = 1 + Math.floor(r() * 30);
  for (let i = 0; i < n; i++) {
    if (r() < 0.08) {
      blocks.push({ type: "img", image: null, ratio: 0.2 + r() * 3, alt: "" });
      continue;
    }
    let text = "";
    const len = Math.floor(r() * 120);
    while (text.length < len) text += PIECES[Math.floor(r() * PIECES.length)];
    blocks.push({ type: TYPES[Math.floor(r() * TYPES.length)], text });
  }
  return blocks;
}

const measuring = approximateContext();

/** Every fault found in a layout, as text (one assertion per layout keeps the property test fast). */
function layoutFaults(blocks: BookBlock[], o: PaginateOptions, pages: PageLayout[], blockStartPage: number[]): string[] {
  const g = pageGeometry(o);
  const faults: string[] = [];
  const seen = blocks.map((b) => new Uint8Array(b.type === "img" ? 0 : b.text.length));
  let prev: { block: number; end: number } | null = null;
  pages.forEach((page, p) => {
    if (!page.lines.length && !page.images.length) faults.push(`page ${p} is empty`);
    for (const line of page.lines) {
      if (prev && !(line.block > prev.block || (line.block === prev.block && line.start >= prev.end))) faults.push(`order at ${line.block}:${line.start}`);
      prev = { block: line.block, end: line.start + line.text.length };
      const text = (blocks[line.block] as { text: string }).text;
      if (text.slice(line.start, line.start + line.text.length) !== line.text) faults.push(`not a slice: ${line.text}`);
      for (let k = 0; k < line.text.length; k++) seen[line.block][line.start + k]++;
      if (line.y + 0.32 * line.size > g.bottom + line.size) faults.push(`below the page: ${line.text}`);
      // Only closing marks (and blanks) at a line's end may hang past the text area.
      let body = line.text.length;
      while (body > 0 && (isNoStart(line.text.charCodeAt(body - 1)) || /\s/.test(line.text[body - 1]))) body--;
      const width = textWidth(line.text.slice(0, body), line.size, measurerFor(measuring, fontString(line.weight, line.size, o.fontFamily)));
      if (line.x + width > g.pad + g.cw + 0.01) faults.push(`past the right edge: ${line.text}`);
      for (const im of page.images)
        if (!(line.y + 0.32 * line.size <= im.y + 0.01 || line.y - 0.92 * line.size >= im.y + im.h - 0.01)) faults.push(`over an image: ${line.text}`);
    }
    for (const im of page.images) if (im.y + im.h > g.bottom + 0.01) faults.push(`image below the page on ${p}`);
  });
  let last = 0;
  blocks.forEach((b, i) => {
    if (b.type === "img") return;
    for (let k = 0; k < b.text.length; k++)
      if (/\s/.test(b.text[k]) ? seen[i][k] > 1 : seen[i][k] !== 1) faults.push(`block ${i} char ${k} laid out ${seen[i][k]} times`);
    if (!b.text.trim()) return;
    if (blockStartPage[i] < last) faults.push(`start page of block ${i} goes back`);
    last = blockStartPage[i];
  });
  return faults;
}

describe("paginateBlocks", () => {
  it("lays every character out once, in order, inside the page, for random books and boxes", () => {
    const r = rng(20240601);
    for (let run = 0; run < 60; run++) {
      const blocks = randomBook(r);
      const fontSize = 12 + Math.floor(r() * 18);
      const o: PaginateOptions = {
        w: 150 + Math.floor(r() * 700),
        h: 260 + Math.floor(r() * 900),
        fontSize,
        lineHeight: 1.2 + r(),
        fontFamily: "serif",
        paddingX: 10 + Math.floor(r() * 40),
        paraSpacing: r() * 1.2,
        firstIndentEm: r() < 0.5 ? 0 : 2,
      };
      const { pages, blockStartPage } = paginateAll(blocks, o);
      expect(layoutFaults(blocks, o, pages, blockStartPage), `run ${run}: ${JSON.stringify(o)}`).toEqual([]);
    }
  }, 60_000);

  it("yields before every 4th block and every 32nd line, and resumes to the same result", () => {
    const blocks = sampleBlocks(6, 6, 400);
    const o = { w: 400, h: 600, fontSize: 18, lineHeight: 1.8, fontFamily: "serif", paddingX: 30 };
    const job = paginateBlocks(blocks, o);
    let yields = 0;
    while (!job.run(() => true)) yields++;
    expect(yields).toBeGreaterThanOrEqual(Math.floor(blocks.length / 4));
    expect(job.pagesClosed).toBe(job.run()!.pages.length);
    expect(JSON.stringify(job.run())).toBe(JSON.stringify(paginateAll(blocks, o)));
  });

  it("stops after the block during which the page limit was reached", () => {
    const blocks = sampleBlocks(40);
    const o = { w: 400, h: 600, fontSize: 18, lineHeight: 1.8, fontFamily: "serif", paddingX: 30 };
    const full = paginateAll(blocks, o);
    const part = paginateAll(blocks, { ...o, untilPage: 6 });
    expect(part.pages.length).toBeGreaterThanOrEqual(6);
    expect(part.pages.length).toBeLessThan(full.pages.length);
    const lastPage = part.pages.length - 1;
    expect(part.blockStartPage[blocks.length - 1]).toBe(lastPage);
  });

  it("lays a book that is one long paragraph out lazily, and in time linear in its length", () => {
    const r = rng(77);
    let text = "";
    while (text.length < 120_000) text += PIECES[Math.floor(r() * PIECES.length)];
    const blocks: BookBlock[] = [{ type: "p", text }];
    const zh = new Intl.Segmenter("zh", { granularity: "word" });
    let segmented = 0;
    setPlatform({
      segmentWords: (t) => {
        segmented += t.length;
        return zh.segment(t) as unknown as WordSegments;
      },
    });
    const o = { w: 400, h: 600, fontSize: 18, lineHeight: 1.8, fontFamily: "serif", paddingX: 30 };
    const part = paginateAll(blocks, { ...o, untilPage: 6 });
    expect(part.pages.length).toBeLessThan(12);
    expect(segmented).toBeLessThan(text.length / 4);
    segmented = 0;
    const full = paginateAll(blocks, o);
    // a segmenter run over the whole text for every line would cost thousands of text lengths
    expect(segmented).toBeLessThan(text.length * 20);
    expect(layoutFaults(blocks, o, full.pages, full.blockStartPage)).toEqual([]);
    expect(JSON.stringify(part.pages.slice(0, 4))).toBe(JSON.stringify(full.pages.slice(0, 4)));
  });

  it("yields no pages for no blocks; an empty block starts on the last page", () => {
    expect(paginateAll([], { w: 400, h: 600, fontSize: 18, lineHeight: 1.8, fontFamily: "serif", paddingX: 30 })).toEqual({
      pages: [],
      blockStartPage: [],
    });
    const r = paginateAll(
      [{ type: "p", text: "" }, ...sampleBlocks(3)],
      { w: 400, h: 600, fontSize: 18, lineHeight: 1.8, fontFamily: "serif", paddingX: 30 },
    );
    expect(r.blockStartPage[0]).toBe(r.pages.length - 1);
  });
});

describe("page geometry and chrome", () => {
  it.each([
    [199, 800],
    [800, 299],
  ])("a %i × %i page has no running head or page number and text starts at the padding", (w, h) => {
    const { pages } = paginateAll([{ type: "p", text: "天地玄黄" }], { w, h, fontSize: 20, lineHeight: 1.5, fontFamily: "serif", paddingX: 30, paraSpacing: 0, bookTitle: "书名" });
    expect(pages[0].headerY).toBeUndefined();
    expect(pages[0].chromeSize).toBeUndefined();
    expect(pages[0].lines[0].y).toBe(30 + 20);
  });

  it("shows the book title, then the latest heading, as the running head", () => {
    const o = { w: 400, h: 400, fontSize: 20, lineHeight: 1.5, fontFamily: "serif", paddingX: 20, bookTitle: "书名" };
    const blocks: BookBlock[] = [{ type: "p", text: "天".repeat(200) }, { type: "h1", text: " 第一章 " }, { type: "p", text: "地".repeat(400) }];
    const { pages } = paginateAll(blocks, o);
    expect(pages[0].header).toBe("书名");
    expect(pages[pages.length - 1].header).toBe("第一章");
    const cs = Math.max(10, 0.72 * 20);
    expect(pages[0]).toMatchObject({ headerY: 20 + 1.15 * cs, headerRightX: 20 + 360, chromeSize: cs });
  });

  it("fits a long running head with an ellipsis", () => {
    const m = (s: string) => s.length * 10;
    expect(fitHeader("abcdef", 60, m)).toBe("abcdef");
    expect(fitHeader("abcdefghij", 60, m)).toBe("abcd…"); // longest prefix + … is "abcde…", shortened by one
    expect(fitHeader("abcdefghij", 25, m)).toBe("…");
  });

  it.each([
    [40, 19, 2],
    [12, 19, 1],
    [200, 10, 3],
  ])("padding %i with font size %i gives kinsoku depth %i", (paddingX, fontSize, depth) => {
    expect(pageGeometry({ w: 800, h: 800, fontSize, lineHeight: 1.8, fontFamily: "serif", paddingX }).depth).toBe(depth);
  });
});

// A box of exactly five 30-px line boxes, no chrome, no paragraph spacing, 8 Chinese characters a line.
const TIGHT = { w: 199, h: 170, fontSize: 20, lineHeight: 1.5, fontFamily: "serif", paddingX: 10, paraSpacing: 0, firstIndentEm: 0 };
const para = (n: number, ch = "天") => ({ type: "p" as const, text: ch.repeat(8 * n) });
const blocksOf = (page: PageLayout) => page.lines.map((l) => l.block);

describe("widows and orphans", () => {
  it("moves a long paragraph's first line from the bottom of a page to the next", () => {
    const { pages } = paginateAll([para(4), para(10, "地")], TIGHT);
    expect(blocksOf(pages[0])).toEqual([0, 0, 0, 0]);
    expect(pages[1].lines[0]).toMatchObject({ block: 1, start: 0, firstInBlock: true });
  });

  it("moves a heading's last line from the bottom of a page to the next", () => {
    const { pages } = paginateAll([para(3), { type: "h2", text: "小节" }, para(6, "地")], TIGHT);
    expect(blocksOf(pages[0])).toEqual([0, 0, 0]);
    expect(pages[1].lines[0].block).toBe(1);
  });

  it("leaves pages that hold an image alone", () => {
    const img: BookBlock = { type: "img", image: null, ratio: 0.1, alt: "" };
    const { pages } = paginateAll([img, para(2), para(10, "地")], TIGHT);
    const last = pages[0].lines[pages[0].lines.length - 1];
    expect(last).toMatchObject({ block: 2, firstInBlock: true });
  });
});

describe("justification and images", () => {
  it("justifies inner lines of paragraphs only, and leaves a gap over half the size ragged", () => {
    const { pages } = paginateAll([{ type: "h1", text: "天".repeat(12) }, para(2), { type: "p", text: "ab cdefghijklmnopq" }], { ...TIGHT, h: 800 });
    const lines = pages.flatMap((p) => p.lines);
    const spacing = (b: number) => lines.filter((l) => l.block === b).map((l) => l.spacing);
    expect(spacing(0).every((s) => s === 0)).toBe(true);
    expect(spacing(1)[0]).toBeCloseTo((179 - 160) / 7);
    expect(spacing(1)[1]).toBe(0);
    expect(spacing(2)[0]).toBe(0);
  });

  it("indents a paragraph's first line and ends it no further right than the others", () => {
    const { pages } = paginateAll([para(3)], { ...TIGHT, firstIndentEm: 2 });
    const [first, second] = pages[0].lines;
    expect(first.x - second.x).toBe(40);
    expect(first.x + first.text.length * 20).toBeLessThanOrEqual(second.x + 179);
  });

  it("shrinks an image taller than the text area and starts a new page for one taller than the space left", () => {
    const tall: BookBlock = { type: "img", image: null, ratio: 10, alt: "" };
    const { pages } = paginateAll([para(1), tall], TIGHT);
    expect(pages).toHaveLength(2);
    expect(pages[1].images[0]).toMatchObject({ y: 10, h: 150, w: 15 });
  });
});
