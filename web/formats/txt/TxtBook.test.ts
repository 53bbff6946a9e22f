import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import { buildTxtSteps, type TxtContent } from "./paragraphs";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { decodeInChunks } from "./decoding";
import { buildTxtBook, decodeText } from "./text";
import { TxtBook } from "./TxtBook";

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

describeDocumentContract("TXT", {
  open: async () => TxtBook.load(new Blob(["第一章 开始\n\n" + "ab ".repeat(300) + "\n\n第二章 继续\n\n" + "AB，".repeat(300)])),
  textBlock: 1,
  imageBlock: -1,
  textOfTextBlock: "ab ".repeat(300).trim(),
});
