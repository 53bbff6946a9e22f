import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { buildTxtBook, classifyHeading, decodeText, normalizePunctuation, normalizeTxt, sniffEncoding } from "./text";
import { TxtBook } from "./TxtBook";

const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`../fixtures/txt/${name}`, import.meta.url)));
const bytes = (...b: number[]) => new Uint8Array(b);
const utf8 = (s: string) => new TextEncoder().encode(s);

afterEach(() => vi.unstubAllGlobals());

describe("sniffEncoding", () => {
  it.each([
    ["FF FE", bytes(0xff, 0xfe, 0x41, 0), "utf-16le"],
    ["FE FF", bytes(0xfe, 0xff, 0, 0x41), "utf-16be"],
    ["EF BB BF", bytes(0xef, 0xbb, 0xbf, 0xe4, 0xb8), "utf-8"],
    ["pure ASCII", utf8("Chapter 1\nhello"), "utf-8"],
    ["UTF-8 Chinese", utf8("第一章 出发"), "utf-8"],
    ["GB18030 file", fixture("novel-gb18030.txt"), "gbk"],
    ["GBK file", fixture("novel-gbk.txt"), "gbk"],
    ["Big5 file (never sniffed)", fixture("trad-big5.txt"), "gbk"],
    ["BOM-less UTF-16LE of ASCII text (no high byte)", bytes(0x41, 0, 0x42, 0), "utf-8"],
  ])("%s → %s", (_, input, expected) => {
    expect(sniffEncoding(input)).toBe(expected);
  });

  it("does not count a character cut by the 256 KiB sample against UTF-8", () => {
    const head = utf8("a".repeat(262_142) + "中");
    const tail = bytes(0xd6, 0xd0); // GBK bytes past the sample are never looked at
    const all = new Uint8Array(head.length + tail.length);
    all.set(head);
    all.set(tail, head.length);
    expect(all[262_144]).toBe(0xad); // the last byte of 中 lies just past the sample
    expect(sniffEncoding(all)).toBe("utf-8");
  });

  it.each([
    ["a 4-byte character cut after 1 byte", [0xf0], "utf-8"],
    ["a 4-byte character cut after 3 bytes", [0xf0, 0x9f, 0x98], "utf-8"],
    ["a 3-byte character cut after 2 bytes", [0xe4, 0xb8], "utf-8"],
    ["a complete character", [0xe4, 0xb8, 0xad], "utf-8"],
    ["stray continuation bytes at the end", [0x80, 0x80], "utf-8"],
    ["two GBK characters", [0xd6, 0xd0, 0xce, 0xc4], "gbk"],
  ])("a sample ending in %s → %s", (_, end, expected) => {
    const head = utf8("中" + "a".repeat(262_144));
    const sample = new Uint8Array(262_144);
    sample.set(head.subarray(0, 262_144 - end.length));
    sample.set(end, 262_144 - end.length);
    expect(sniffEncoding(sample)).toBe(expected);
  });
});

describe("decodeText", () => {
  const expected = normalizeTxt(readFileSync(new URL("../fixtures/src/novel.txt", import.meta.url), "utf8"));

  it.each([
    ["novel-utf8.txt", "auto"],
    ["novel-utf8-bom.txt", "auto"],
    ["novel-utf16le.txt", "auto"],
    ["novel-utf16be.txt", "auto"],
    ["novel-gb18030.txt", "auto"],
    ["novel-gbk.txt", "gbk"],
  ])("%s (%s) decodes to the same text without a byte-order mark", (name, enc) => {
    const text = decodeText(fixture(name), enc);
    expect(text.charCodeAt(0)).not.toBe(0xfeff);
    expect(normalizeTxt(text)).toBe(expected);
  });

  it("decodes Big5 when chosen", () => {
    expect(decodeText(fixture("trad-big5.txt"), "big5")).toBe(readFileSync(new URL("../fixtures/src/trad.txt", import.meta.url), "utf8"));
  });

  it("falls back to UTF-8 where the platform has no GB18030 decoder, and never fails on bad bytes", () => {
    const Real = TextDecoder;
    vi.stubGlobal(
      "TextDecoder",
      class extends Real {
        constructor(label?: string, opts?: TextDecoderOptions) {
          if (label === "gb18030") throw new RangeError("unsupported");
          super(label, opts);
        }
      },
    );
    expect(decodeText(utf8("中文"), "gbk")).toBe("中文");
    expect(decodeText(bytes(0x41, 0xff, 0x42), "utf-8")).toBe("A\ufffdB");
  });
});

describe("normalizeTxt", () => {
  it("unifies line ends, removes invisible characters and trailing blanks, keeps one blank line", () => {
    expect(normalizeTxt("a\r\nb\rc \t\n\n\n\n\nd\u200be\ufeff\u2028f\u0007\tg")).toBe("a\nb\nc\n\nde" + "f\tg");
  });
});

describe("classifyHeading", () => {
  it.each([
    ["第一章 出发", 2, "第一章 出发"],
    ["卷二", 1, "卷二"],
    ["序章", 1, "序章"],
    ["Chapter 9", 2, "Chapter 9"],
    ["CH. 2", 2, "CH. 2"],
    ["3. 结局", 2, "结局"],
    ["第二卷 风云", 1, "第二卷 风云"],
    ["第十二回 大闹", 2, "第十二回 大闹"],
    ["12、出发", 2, "出发"],
    ["3.5 亿人口", 2, "5 亿人口"],
    ["　　序章　", 1, "序章"],
  ])("%s → level %i, %s", (line, level, title) => {
    expect(classifyHeading(line)).toEqual({ level, title });
  });

  it.each(["序章开始", "Character list", "", "   ", "第 章", "十二月"])("%j is not a heading", (line) => {
    expect(classifyHeading(line)).toBeNull();
  });
});

describe("normalizePunctuation", () => {
  it.each([
    ["这是,一段", "这是，一段"],
    ["version 1.0", "version 1.0"],
    ["他说:你好", "他说：你好"],
    ["好!(注)", "好！（注）"],
    ["3.5 亿", "3.5 亿"],
    ["a,中", "a，中"],
  ])("%s → %s", (input, output) => {
    expect(normalizePunctuation(input)).toBe(output);
  });
});

const paras = (text: string, opts?: Parameters<typeof buildTxtBook>[1]) => buildTxtBook(text, opts).blocks.map((b) => ("text" in b ? `${b.type}:${b.text}` : b.type));

describe("buildTxtBook", () => {
  it("rejoins hard-wrapped lines with a space until a sentence end, a blank or an indented line", () => {
    expect(paras("他走在\n路上\n看见了山。\n然后\n  他回家")).toEqual(["p:他走在 路上 看见了山。", "p:然后", "p:他回家"]);
    expect(paras("甲\n乙", { mergeSoftReturns: false })).toEqual(["p:甲", "p:乙"]);
  });

  it("keeps an ideographic-space indent and a closing quote from ending a paragraph", () => {
    // Block boundaries are stored positions: these rules stay exactly as they are.
    expect(paras("他说：“好。”\n　　她笑了。")).toEqual(["p:他说：“好。” 她笑了。"]);
  });

  it("makes bullets one paragraph, Markdown and classified headings blocks with TOC nodes", () => {
    const { blocks, toc } = buildTxtBook("- a\n- b\n- c\n\n## 小节\n#### 小节\n第三章 归来\n");
    expect(blocks).toEqual([
      { type: "p", text: "• a • b • c" },
      { type: "h2", text: "小节" },
      { type: "p", text: "#### 小节" },
      { type: "h2", text: "第三章 归来" },
    ]);
    expect(toc).toEqual([
      { title: "小节", blockIndex: 1, children: [] },
      { title: "第三章 归来", blockIndex: 3, children: [] },
    ]);
  });

  it("leaves no block for blank lines and removes a zero-width space or BOM mid-text", () => {
    expect(paras("一段。\n\n\n\n\n\n二段。")).toEqual(["p:一段。", "p:二段。"]);
    expect(paras("甲\u200b乙\ufeff丙。")).toEqual(["p:甲乙丙。"]);
    expect(buildTxtBook("")).toEqual({ blocks: [], toc: [] });
  });

  it("never punctuation-normalises headings, and leaves paragraphs alone outside novel mode", () => {
    expect(paras("## 他说:好\n他说:好")).toEqual(["h2:他说:好", "p:他说：好"]);
    expect(paras("他说:好", { punctuation: "none" })).toEqual(["p:他说:好"]);
  });

  it("turns the generated novel into chapters and paragraphs", async () => {
    const book = await TxtBook.load(new Blob([fixture("novel-gbk.txt")]));
    expect(book.encoding).toBe("gbk");
    expect(book.defaultTheme).toBe("paper");
    expect(book.meta.title).toBe("");
    expect(book.tocBlockIndexes().map((t) => t.title)).toEqual(["序章", "第一章 出发", "第二章 远方的城", "小节"]);
    expect(book.getBlocks().map((b) => b.type).join(",")).toBe("h1,p,p,h2,p,p,p,h2,h2,p,p");
    expect(book.textOfRange({ blockIdx: 1, start: 0, end: 1e9 })).toBe("夜色沉沉，城外的河水 不紧不慢地流着，守夜人 抬头望了一眼天边。");
    expect(book.textOfRange({ blockIdx: 6, start: 0, end: 1e9 })).toBe("• 干粮 • 水壶 • 地图");
  });
});
