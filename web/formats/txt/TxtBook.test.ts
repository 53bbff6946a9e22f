import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import { buildTxtSteps, type TxtContent } from "./paragraphs";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { decodeInChunks } from "./decoding";
import { buildTxtBook, decodeText } from "./text";
import { setPlatform } from "../platform";
import type { BookBytes, RangedBytes } from "../types";
import { HEAD_BYTES, TAIL_CHANGED_NOTICE, TAIL_UNREAD_NOTICE, TxtBook } from "./TxtBook";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

function novel(chapters: number): string {
  const out: string[] = [];
  for (let c = 1; c <= chapters; c++) {
    out.push(`第${c}章 远行`, "");
    for (let p = 0; p < 40; p++) out.push("　　他走在路上，看见了山", "和远方的城。", "");
    out.push("- 干粮", "- 水壶", "", "");
  }
  return out.join("\n");
}

describe("building a plain-text book in steps", () => {
  it("gives the same blocks and TOC however the work is divided", () => {
    const text = novel(3) + "\n尾声\n\n最后一段\n没有句号";
    const whole = buildTxtBook(text);
    for (const step of [1, 7, 100_000]) {
      const out: TxtContent = { blocks: [], toc: [] };
      let yields = 0;
      for (const _ of buildTxtSteps(text, {}, out, step)) yields++;
      expect(out).toEqual(whole);
      if (step === 1) expect(yields).toBeGreaterThan(100);
    }
  });

  it("cleans a long text piece by piece with the same result, CR LF pairs never cut", () => {
    const lf = novel(240) + "最后一行";
    expect(lf.length).toBeGreaterThan(3 * 65_536);
    const crlf = lf.replace(/\n/g, "\r\n");
    const cr = lf.replace(/\n/g, "\r");
    const expected = buildTxtBook(lf);
    expect(buildTxtBook(crlf)).toEqual(expected);
    expect(buildTxtBook(cr)).toEqual(expected);
    expect(expected.blocks.at(-1)).toEqual({ type: "p", text: "最后一行" });
  });

  it("shows the first pages of a large book before the rest is built, then completes it", async () => {
    const text = novel(60);
    const full = buildTxtBook(text);
    const book = TxtBook.fromBytes(new TextEncoder().encode(text));
    expect(book.blocks.length).toBeGreaterThan(0);
    expect(book.blocks.length).toBeLessThan(full.blocks.length);
    let done = 0;
    await book.render(0, 400, 600, 1, undefined, () => done++);
    expect(book.partial).toBe(true);
    fake.flush();
    expect(done).toBe(1);
    expect(book.getBlocks()).toEqual(full.blocks);
    expect(book.toc).toHaveLength(60);
    const fresh = TxtBook.fromBytes(new TextEncoder().encode(text));
    fresh.paginateWith(undefined, 400, 600);
    expect(book.pageCount).toBe(fresh.pageCount);
  });

  it("builds more of the book for the first pages while the first stretch falls short of them", async () => {
    // lines that end in a full stop stay paragraphs of their own: a step of lines fills little of a tall page
    const text = Array.from({ length: 3000 }, (_, i) => `第${i}句。`).join("\n");
    const book = TxtBook.fromText(text, "utf-8");
    await book.render(0, 400, 2400, 1);
    expect(book.partial).toBe(true);
    expect(book.pageCount).toBeGreaterThanOrEqual(6);
    const fresh = TxtBook.fromText(text, "utf-8");
    fresh.paginateWith(undefined, 400, 2400);
    expect(book.pages.slice(0, 5)).toEqual(fresh.pages.slice(0, 5));
  });

  it("decodes a file a stretch at a time into the blocks that decoding it whole gives", () => {
    const dir = join(import.meta.dirname, "..", "fixtures", "txt");
    for (const [file, encoding] of [
      ["novel-utf8.txt", "utf-8"],
      ["novel-utf8-bom.txt", "utf-8"],
      ["novel-utf16le.txt", "utf-16le"],
      ["novel-utf16be.txt", "utf-16be"],
      ["novel-gbk.txt", "gbk"],
      ["trad-big5.txt", "big5"],
    ]) {
      const bytes = new Uint8Array(readFileSync(join(dir, file)));
      const expected = buildTxtBook(decodeText(bytes, encoding));
      // stretches of 1, 2, 3 and 7 bytes cut every multi-byte character and CR LF pair somewhere
      for (const size of [1, 2, 3, 7, 1 << 20]) {
        const out: TxtContent = { blocks: [], toc: [] };
        for (const _ of buildTxtSteps(decodeInChunks(bytes, encoding, size), {}, out)) void _;
        expect(out, `${file} in stretches of ${size}`).toEqual(expected);
      }
    }
    const crlf = new TextEncoder().encode(novel(200).replace(/\n/g, "\r\n") + "\r\n");
    const out: TxtContent = { blocks: [], toc: [] };
    for (const _ of buildTxtSteps(decodeInChunks(crlf, "utf-8", 65_537), {}, out)) void _;
    expect(out).toEqual(buildTxtBook(decodeText(crlf, "utf-8")));
  });

  it("finishes building at once when the whole book is needed first", async () => {
    const text = novel(60);
    const book = TxtBook.fromBytes(new TextEncoder().encode(text));
    const expected = buildTxtBook(text).blocks.findIndex((b) => b.type !== "img" && b.text === "第60章 远行");
    expect((await book.search("第60章")).map((h) => h.blockIdx)).toEqual([expected]);
    const other = TxtBook.fromBytes(new TextEncoder().encode(text));
    await other.render(0, 400, 600, 1);
    await other.render(300, 400, 600, 1);
    expect(other.partial).toBe(false);
    expect(other.toc).toHaveLength(60);
  });
});

/**
 * A file read in stretches whose whole (read for the rest after the head) is handed over only when the test
 * says so: a stored Blob (read through its slices) or the desktop host's file (ranged reads). Its first
 * `failures` whole reads fail; with `later`, the file holds those bytes by the time it is read whole.
 */
function slowFile(bytes: Uint8Array, kind: "blob" | "ranged", failures = 0, later = bytes) {
  let release!: () => void;
  const tailRead = new Promise<void>((ok) => (release = ok));
  let tailReads = 0;
  let tailAsked = 0;
  const read = async (start: number, end?: number) => {
    if (end === undefined) {
      tailAsked++;
      await tailRead;
      if (++tailReads <= failures) throw new Error("NotReadableError");
      return later.slice(start);
    }
    return bytes.slice(start, end);
  };
  const file: BookBytes =
    kind === "blob"
      ? ({ size: bytes.length, slice: (start: number, end?: number) => ({ arrayBuffer: async () => (await read(start, end)).buffer }) } as unknown as Blob)
      : ({ read: (offset: number, length?: number) => read(offset, length === undefined ? undefined : offset + length) } satisfies RangedBytes);
  return { file, release, tailReads: () => tailReads, tailAsked: () => tailAsked };
}

describe.each(["blob", "ranged"] as const)("opening a large file read in stretches (%s) from its head", (kind) => {
  // about 1.9 MB of UTF-8: more than three times the head
  const text = novel(800);
  const bytes = new TextEncoder().encode(text);
  const whole = buildTxtBook(text);
  const settle = () => new Promise((ok) => setTimeout(ok, 0));
  /** The whole content, its rest asked for once the frames' stand-in timer has run (these tests have no frames). */
  const completed = (book: TxtBook) => {
    const done = book.completeContent();
    fake.flush();
    return done;
  };

  it("shows the first pages before the rest is read; layout, search and blocks wait for it", async () => {
    expect(bytes.length).toBeGreaterThan(3 * HEAD_BYTES);
    const { file, release } = slowFile(bytes, kind);
    const book = await TxtBook.load(file);
    expect(book.encoding).toBe("utf-8");
    expect(book.blocks.length).toBeGreaterThan(0);
    let done = 0;
    await book.render(0, 400, 600, 1, undefined, () => done++);
    expect(book.partial).toBe(true);
    fake.flush();
    expect(done).toBe(0);
    // a complete layout asked for meanwhile leaves the partial one standing
    book.paginateWith(undefined, 400, 600);
    expect(book.partial).toBe(true);
    const hits = book.search("第800章");
    release();
    expect((await hits).map((h) => h.blockIdx)).toEqual([whole.blocks.findIndex((b) => b.type !== "img" && b.text === "第800章 远行")]);
    await settle();
    fake.flush();
    expect(done).toBe(1);
    expect(book.partial).toBe(false);
    expect(book.getBlocks()).toEqual(whole.blocks);
    expect(book.toc).toHaveLength(800);
  });

  it("asks for the rest only when the book first needs it, not to open", async () => {
    const { file, release, tailAsked } = slowFile(bytes, kind);
    const book = await TxtBook.load(file);
    expect(book.blocks.length).toBeGreaterThan(0);
    expect(tailAsked()).toBe(0);
    const complete = book.completeContent();
    expect(tailAsked()).toBe(0);
    fake.flush();
    expect(tailAsked()).toBe(1);
    release();
    await complete;
    expect(book.getBlocks()).toEqual(whole.blocks);
    expect(tailAsked()).toBe(1);
  });

  it("asks for the rest only once the page has painted a frame after the first pages", async () => {
    const frames: (() => void)[] = [];
    const restoreFrames = setPlatform({ requestFrame: (run) => void frames.push(run) });
    try {
      const { file, release, tailAsked } = slowFile(bytes, kind);
      const book = await TxtBook.load(file);
      await book.render(0, 400, 600, 1);
      fake.flush({ max: 1 });
      // the background layout needs the rest now: it is asked for in the frame after the next
      expect(frames).toHaveLength(1);
      frames.shift()!();
      expect(tailAsked()).toBe(0);
      frames.shift()!();
      expect(tailAsked()).toBe(1);
      release();
      await completed(book);
      expect(book.getBlocks()).toEqual(whole.blocks);
      expect(tailAsked()).toBe(1);
    } finally {
      restoreFrames();
    }
  });

  it("opens a file without blank lines from its head too", async () => {
    const solid = text.replace(/\n\n+/g, "\n");
    const { file, release } = slowFile(new TextEncoder().encode(solid), kind);
    const book = await TxtBook.load(file);
    expect(book.blocks.length).toBeGreaterThan(0);
    expect(book.blocks.length).toBeLessThan(whole.blocks.length / 10);
    release();
    await completed(book);
    expect(book.getBlocks()).toEqual(buildTxtBook(solid).blocks);
  });

  it("completes the layout in the background once the rest is read", async () => {
    const { file, release } = slowFile(bytes, kind);
    const book = await TxtBook.load(file);
    let done = 0;
    await book.render(0, 400, 600, 1, undefined, () => done++);
    fake.flush();
    release();
    await settle();
    fake.flush();
    expect(done).toBe(1);
    const fresh = TxtBook.fromBytes(bytes);
    fresh.paginateWith(undefined, 400, 600);
    expect(book.pageCount).toBe(fresh.pageCount);
  });

  it("guesses the encoding from the head as from the whole file", async () => {
    const gbk = new Uint8Array(readFileSync(join(import.meta.dirname, "..", "fixtures", "txt", "novel-gbk.txt")));
    const big = new Uint8Array(gbk.length * Math.ceil((1.5 * HEAD_BYTES) / gbk.length));
    for (let at = 0; at < big.length; at += gbk.length) big.set(gbk, at);
    const { file, release } = slowFile(big, kind);
    const opening = TxtBook.load(file);
    release();
    const book = await opening;
    expect(book.encoding).toBe("gbk");
    await completed(book);
    expect(book.getBlocks()).toEqual(TxtBook.fromBytes(big).getBlocks());
  });

  it("waits for the whole file when its first stretch is longer than the head (one long line)", async () => {
    const line = new TextEncoder().encode("字".repeat(HEAD_BYTES));
    const { file, release } = slowFile(line, kind);
    const opening = TxtBook.load(file);
    await settle();
    release();
    const book = await opening;
    expect(book.getBlocks()).toEqual([{ type: "p", text: "字".repeat(HEAD_BYTES) }]);
  });

  // the file changed between the head's read and the rest's: the rest follows the text built only while
  // the file still begins with the head
  const edited = new TextEncoder().encode(text.replace("第1章 远行", "第1章 出发"));
  const appended = new TextEncoder().encode(text + "\n\n第801章 归来\n\n到家了。\n");
  it.each([
    ["rewritten before the head's end", edited, true],
    ["cut short before the head's end", bytes.slice(0, HEAD_BYTES / 2), true],
    ["grown at its end", appended, false],
  ])("a file %s meanwhile goes on after its head only while it still begins with it", async (_, later, changes) => {
    const { file, release } = slowFile(bytes, kind, 0, later);
    const book = await TxtBook.load(file);
    let changed = false;
    void book.changed?.then(() => (changed = true));
    release();
    await completed(book);
    await settle();
    expect(changed).toBe(changes);
    const blocks = book.getBlocks();
    if (changes) {
      // the head's text as built, then where and why the book stops; nothing of the changed file after it
      expect(blocks.at(-1)).toEqual({ type: "p", text: TAIL_CHANGED_NOTICE });
      expect(blocks.length).toBeLessThan(whole.blocks.length / 2);
      expect(blocks.slice(0, -2)).toEqual(whole.blocks.slice(0, blocks.length - 2));
    } else expect(blocks).toEqual(buildTxtBook(text + "\n\n第801章 归来\n\n到家了。\n").blocks);
  });

  it("opens a file of one long line from the file as read whole, changed or not", async () => {
    const line = new TextEncoder().encode("字".repeat(HEAD_BYTES));
    const now = new TextEncoder().encode("词".repeat(HEAD_BYTES));
    const { file, release } = slowFile(line, kind, 0, now);
    const opening = TxtBook.load(file);
    await settle();
    release();
    const book = await opening;
    expect(book.getBlocks()).toEqual([{ type: "p", text: "词".repeat(HEAD_BYTES) }]);
  });

  it("ends the book after its head when the rest cannot be read, and says so", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { file, release } = slowFile(bytes, kind, Infinity);
    const book = await TxtBook.load(file);
    release();
    await completed(book);
    expect(error).toHaveBeenCalledTimes(1);
    error.mockRestore();
    const blocks = book.getBlocks();
    expect(blocks.length).toBeGreaterThan(1);
    expect(blocks.length).toBeLessThan(whole.blocks.length);
    // the reader sees where and why the book stops
    expect(blocks.at(-1)).toEqual({ type: "p", text: TAIL_UNREAD_NOTICE });
    // (the head's last paragraph may stop mid-way)
    expect(blocks.slice(0, -2)).toEqual(whole.blocks.slice(0, blocks.length - 2));
  });

  it("reads the rest again when its first read fails", async () => {
    const { file, release, tailReads } = slowFile(bytes, kind, 1);
    const book = await TxtBook.load(file);
    release();
    await completed(book);
    expect(tailReads()).toBe(2);
    expect(book.getBlocks()).toEqual(whole.blocks);
  });

  it("ends a book whose first stretch is longer than the head with the notice too when the rest cannot be read", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const line = "字".repeat(HEAD_BYTES);
    const { file, release, tailReads } = slowFile(new TextEncoder().encode(line), kind, Infinity);
    const opening = TxtBook.load(file);
    await settle();
    release();
    const book = await opening;
    await completed(book);
    expect(tailReads()).toBe(2);
    expect(error).toHaveBeenCalledTimes(1);
    error.mockRestore();
    const blocks = book.getBlocks();
    expect(blocks).toHaveLength(2);
    // the head's text (its last character cut in two), then where and why the book stops
    expect(blocks[0]).toEqual({ type: "p", text: line.slice(0, Math.floor(HEAD_BYTES / 3)) + "\uFFFD" });
    expect(blocks[1]).toEqual({ type: "p", text: TAIL_UNREAD_NOTICE });
  });
});

describe("opening a file read in stretches", () => {
  it("reads a file no longer than the head once, and bytes in memory not at all in stretches", async () => {
    const reads: [number, number | undefined][] = [];
    const bytes = new TextEncoder().encode(novel(2));
    const ranged: RangedBytes = {
      read: async (offset, length) => {
        reads.push([offset, length]);
        return bytes.slice(offset, length === undefined ? undefined : offset + length);
      },
    };
    const expected = TxtBook.fromBytes(bytes).getBlocks();
    expect((await TxtBook.load(ranged)).getBlocks()).toEqual(expected);
    expect(reads).toEqual([[0, HEAD_BYTES]]);
    expect((await TxtBook.load(bytes.buffer)).getBlocks()).toEqual(expected);
  });
});

describeDocumentContract("TXT", {
  open: async () => TxtBook.load(new Blob(["第一章 开始\n\n" + "ab ".repeat(300) + "\n\n第二章 继续\n\n" + "AB，".repeat(300)])),
  textBlock: 1,
  imageBlock: -1,
  textOfTextBlock: "ab ".repeat(300).trim(),
});
