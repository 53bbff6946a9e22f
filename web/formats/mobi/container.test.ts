import { describe, expect, it } from "vitest";
import { isMobiContainer, readExthMeta, readMobiHeader, readPalmDb, recordBytes } from "./container";
import { MobiError } from "./errors";
import { palmdocDecompress, textLengthWithoutTrailers } from "./palmdoc";
import { parseMobiBook } from "./parse";
import { mobiCoverImage, probeMobiForImport } from "./probe";
import { decodeMobiText } from "./text";
import { buildMobi, buildRecord0, utf8 } from "./testkit";

function errorOf(run: () => unknown): { kind: string; message: string } {
  try {
    run();
  } catch (e) {
    expect(e).toBeInstanceOf(MobiError);
    expect((e as MobiError).name).toBe("MobiError");
    return { kind: (e as MobiError).kind, message: (e as MobiError).message };
  }
  throw new Error("no error thrown");
}

const book = buildMobi({ textRecords: [utf8("<p>hello</p>")] });
const withRecordCount = (bytes: Uint8Array, n: number) => {
  const copy = bytes.slice();
  copy[76] = n >> 8;
  copy[77] = n & 0xff;
  return copy;
};

describe("the Palm database container", () => {
  it.each([
    ["shorter than 78 bytes", book.slice(0, 77), "not-mobi", "不是 MOBI/AZW3 容器（缺少 BOOKMOBI 标识）。"],
    ["another signature", (() => { const b = book.slice(); b.set(utf8("TEXtREAd"), 60); return b; })(), "not-mobi", "不是 MOBI/AZW3 容器（缺少 BOOKMOBI 标识）。"],
    ["no records", withRecordCount(book, 0), "corrupt", "这个文件的记录数是 0，容器已损坏。"],
    ["a record table past the end", withRecordCount(book.slice(0, 90), 2).map((b, i) => (i >= 78 && i < 82 ? 0 : b)), "corrupt", "记录表越界，文件可能被截断。"],
    ["an offset past the end", book.slice(0, 120), "corrupt", "记录偏移越界，文件可能被截断。"],
  ])("refuses %s", (_, bytes, kind, message) => {
    expect(errorOf(() => readPalmDb(bytes))).toEqual({ kind, message });
  });

  it("reads the records back to back, the last one to the end of the file", () => {
    const db = readPalmDb(book);
    expect(db.count).toBe(2);
    expect(new TextDecoder().decode(recordBytes(book, db, 1))).toBe("<p>hello</p>");
    expect(errorOf(() => recordBytes(book, db, 5))).toEqual({ kind: "corrupt", message: "记录 5 不存在。" });
    expect(isMobiContainer(book)).toBe(true);
  });

  it.each([
    ["shorter than 32 bytes", new Uint8Array(31), "记录 0 太短，不是有效的 MOBI 头。"],
    ["without the MOBI mark", new Uint8Array(64), "记录 0 里找不到 MOBI 标识，文件结构不受支持。"],
  ])("refuses a record 0 %s", (_, rec0, message) => {
    expect(errorOf(() => readMobiHeader(rec0))).toEqual({ kind: "corrupt", message });
  });

  it("reads the header fields, extra data flags only from a long enough header", () => {
    const h = readMobiHeader(buildRecord0({ textRecords: [utf8("x")], mobiType: 248, extraDataFlags: 3, compression: 2 }));
    expect(h).toMatchObject({ compression: 2, textRecordCount: 1, mobiType: 248, kf8: true, textEncoding: 65001, extraDataFlags: 3, firstImageRecord: 2 });
    expect(readMobiHeader(buildRecord0({ headerLength: 200, extraDataFlags: 3 })).extraDataFlags).toBe(0);
  });
});

describe("refusals", () => {
  it.each([
    [{ encryption: 2 }, "encrypted", "这个电子书带 DRM 保护（Kindle 商店购买的文件常有）。Quillmar 不解密受保护的文件，请改用无 DRM 的版本。"],
    [{ compression: 17480 }, "unsupported", "这个文件用了 HUFF/CDIC 压缩（常见于较大的旧书）。请用 Calibre 转一版 MOBI/AZW3 再导入。"],
    [{ compression: 3 }, "unsupported", "这个文件用了暂不支持的压缩方式（compression=3）。请用 Calibre 转一版再试。"],
  ])("%o is refused with its advice", (spec, kind, message) => {
    // the text record count points past the container: a refusal must come before any text is read
    const bytes = buildMobi({ textRecords: [utf8("x")], textRecordCount: 50, ...spec });
    expect(errorOf(() => parseMobiBook(bytes))).toEqual({ kind, message });
  });
});

describe("trailing entries", () => {
  it.each([
    ["no flags", [0x61, 0x42, 0x41, 0x81], 0, 4],
    ["one entry and the multibyte overlap", [0x61, 0x42, 0x41, 0x81], 3, 1],
    ["one entry only", [0x61, 0x62, 0x82], 2, 1],
    ["a two-byte size read backwards (0x81 0x02 = 130)", [...new Array(130).fill(0x61), 0x81, 0x02], 2, 2],
    ["an entry larger than the record", [0x61, 0x85], 2, 0],
    ["two entries", [0x61, 0x62, 0x81, 0x81], 6, 2],
  ])("%s", (_, bytes, flags, kept) => {
    expect(textLengthWithoutTrailers(Uint8Array.from(bytes), flags)).toBe(kept);
  });
});

describe("PalmDOC decompression", () => {
  const run = (bytes: number[], limit?: number) => new TextDecoder().decode(palmdocDecompress(Uint8Array.from(bytes), limit));
  it.each([
    ["a space pair", [0xc1], undefined, " A"],
    ["a back reference overlapping what it writes", [0x61, 0x62, 0x80, 0x0a], undefined, "abbbbbb"],
    ["a literal run cut by the input's end", [0x61, 0x08, 0x62], undefined, "ab"],
    ["a distance beyond the output (skipped)", [0x61, 0x80, 0x50, 0x62], undefined, "ab"],
    ["a pair cut by the input's end", [0x61, 0x80], undefined, "a"],
    ["the output limit", [0x61, 0x62, 0x80, 0x0a], 4, "abbb"],
  ])("%s", (_, bytes, limit, text) => {
    expect(run(bytes, limit)).toBe(text);
  });

  it("copies literal runs of 1–8 bytes as they are", () => {
    expect(Array.from(palmdocDecompress(Uint8Array.from([0x03, 0x80, 0xc1, 0x01, 0x7a])))).toEqual([0x80, 0xc1, 0x01, 0x7a]);
    const eight = [0x08, 1, 2, 3, 4, 5, 6, 7, 8];
    expect(Array.from(palmdocDecompress(Uint8Array.from(eight)))).toEqual(eight.slice(1));
  });

  it("does not trust a huge text length: the output is bounded by what the input can expand to", () => {
    const out = palmdocDecompress(Uint8Array.from([0x61, 0x80, 0x0f, 0x80, 0x0f]), 0xffffffff);
    expect(out.length).toBe(21);
  });

  it("decompressing records together equals decompressing them one by one", () => {
    const a = [0x61, 0x62, 0x80, 0x0a];
    const b = [0xc1, 0x63, 0x80, 0x09];
    expect(run([...a, ...b])).toBe(run(a) + run(b));
  });
});

describe("EXTH metadata", () => {
  const rec0 = (exth: { type: number; data: Uint8Array | string }[], textEncoding = 65001) =>
    buildRecord0({ textRecords: [utf8("x")], exth, textEncoding });
  it("reads records of odd sizes; the first non-empty value of a type wins", () => {
    const r = rec0([
      { type: 100, data: "" },
      { type: 100, data: "张三 Zhang" },
      { type: 100, data: "李四" },
      { type: 503, data: "书名 Title" },
      { type: 101, data: "出版社" },
      { type: 103, data: " 简介 " },
      { type: 201, data: Uint8Array.from([0, 0, 0, 2]) },
    ]);
    expect(readExthMeta(r, 232, 65001)).toEqual({ author: "张三 Zhang", title: "书名 Title", publisher: "出版社", description: "简介", coverOffset: 2 });
  });

  it("keeps what it read before a malformed record, and never throws", () => {
    const r = rec0([{ type: 503, data: "Kept" }, { type: 100, data: "Lost" }]);
    const at = 16 + 232 + 12 + 8 + 4;
    new DataView(r.buffer).setUint32(at + 4, 4); // the author's size is below 8
    expect(readExthMeta(r, 232, 65001)).toMatchObject({ title: "Kept", author: "" });
    expect(readExthMeta(r.slice(0, 260), 232, 65001).title).toBe("");
    expect(readExthMeta(r, 5000, 65001).title).toBe("");
  });

  it("decodes the data with the book's encoding rule (GBK under a 1252 declaration)", () => {
    const gbk = Uint8Array.from([0xd6, 0xd0, 0xce, 0xc4]); // 中文
    expect(readExthMeta(rec0([{ type: 503, data: gbk }], 1252), 232, 1252).title).toBe("中文");
  });
});

describe("text decoding", () => {
  const gbkChinese = Uint8Array.from([0xc4, 0xe3, 0xba, 0xc3, 0xca, 0xc0, 0xbd, 0xe7]); // 你好世界
  it.each([
    ["declared 1252 holding GBK Chinese", gbkChinese, 1252, "你好世界"],
    ["declared UTF-8 holding GBK: always UTF-8", gbkChinese, 65001, new TextDecoder().decode(gbkChinese)],
    ["clean UTF-8 under 1252", utf8("你好 world"), 1252, "你好 world"],
  ])("%s", (_, bytes, encoding, text) => {
    expect(decodeMobiText(bytes, encoding)).toBe(text);
  });
});

describe("parsing a book", () => {
  it("joins the text records without trailing entries, PalmDOC-decompressed, up to the first non-book record", () => {
    const bytes = buildMobi({
      compression: 2,
      extraDataFlags: 2,
      textLength: 100,
      textRecords: [Uint8Array.from([0x61, 0x62, 0x80, 0x0a, 0x81]), Uint8Array.from([0xc1, 0x42, 0x82])],
      otherRecords: [utf8("IMAGE")],
      exth: [{ type: 503, data: "T" }],
    });
    expect(parseMobiBook(bytes)).toEqual({ meta: { title: "T", author: "", publisher: "", description: "" }, text: "abbbbbb A" });
  });

  it("never reads text records past the container", () => {
    const bytes = buildMobi({ textRecords: [utf8("one")], textRecordCount: 9, firstNonBookRecord: 0xffffffff });
    expect(parseMobiBook(bytes).text).toBe("one");
  });
});

describe("the import probe and the cover record", () => {
  const jpeg = Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 1, 2]);
  it("reads title, author and record count; refuses DRM and unsupported compression with the reader's advice", () => {
    const exth = [{ type: 503, data: "书名" }, { type: 100, data: "作者" }];
    expect(probeMobiForImport(buildMobi({ textRecords: [utf8("a"), utf8("b")], exth }))).toEqual({ ok: true, reason: "", title: "书名", author: "作者", pageCount: 2, kf8: false });
    expect(probeMobiForImport(buildMobi({ textRecords: [utf8("a")], encryption: 2, mobiType: 248 }))).toMatchObject({ ok: false, kf8: true, reason: expect.stringContaining("DRM") });
    expect(probeMobiForImport(buildMobi({ textRecords: [utf8("a")], compression: 17480 })).reason).toContain("HUFF/CDIC");
    expect(probeMobiForImport(utf8("not a book"))).toMatchObject({ ok: false, reason: "不是 MOBI/AZW3 容器（缺少 BOOKMOBI 标识）。" });
  });

  it("finds the cover record at the first image record plus the EXTH cover offset", () => {
    const others = [utf8("png?"), jpeg];
    const book = buildMobi({ textRecords: [utf8("a")], otherRecords: others, exth: [{ type: 201, data: Uint8Array.from([0, 0, 0, 1]) }] });
    expect(mobiCoverImage(book)).toEqual({ bytes: jpeg, media: "image/jpeg" });
    const notPicture = buildMobi({ textRecords: [utf8("a")], otherRecords: others, exth: [{ type: 201, data: Uint8Array.from([0, 0, 0, 0]) }] });
    expect(mobiCoverImage(notPicture)).toBeNull();
    expect(mobiCoverImage(buildMobi({ textRecords: [utf8("a")], otherRecords: others }))).toBeNull();
  });
});
