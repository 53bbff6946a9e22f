import { existsSync } from "node:fs";
import { describe, expect, it, vi } from "vitest";
import { UnsupportedFormatError } from "./messages";
import { isNotReady } from "./notReady";
import { detectFormat, findFormat, FORMATS, formatFromHead, formatFromName, formatModule, IMPORT_EXTENSIONS, warmFormats } from "./registry";

const ascii = (s: string, at = 0, size?: number) => {
  const text = new TextEncoder().encode(s);
  const b = new Uint8Array(size ?? at + text.length);
  b.set(text, at);
  return b;
};
const zipEntry = (name: string, body = "") => {
  const b = ascii("PK\x03\x04", 0, 30 + name.length + body.length);
  b.set(new TextEncoder().encode(name + body), 30);
  return b;
};
const mobiHead = (tag: string) => ascii(tag, 60, 80);

describe("format registry", () => {
  it.each([
    ["a.pdf", "pdf"],
    ["书.EPUB", "epub"],
    ["a.txt", "txt"],
    ["Book.MARKDOWN", "md"],
    ["x.md", "md"],
    ["a.docx", "docx"],
    ["a.htm", "html"],
    ["a.b.HTMLZ", "html"],
    ["c.cbz", "comic"],
    ["c.cbr", "comic"],
    ["x.azw3", "mobi"],
    ["x.mobi", "mobi"],
    ["x.doc", null],
    ["x.zip", null],
    ["README", null],
    ["x.constructor", null],
  ])("the name %j → %j", (name, key) => {
    expect(formatFromName(name)).toBe(key);
  });

  it.each([
    ["%PDF- after a preamble", ascii("%PDF-1.7", 700, 1024), "pdf"],
    ["an EPUB's mimetype entry", zipEntry("mimetype", "application/epub+zip"), "epub"],
    ["a Word document's first entry", zipEntry("[Content_Types].xml"), "docx"],
    ["a RAR archive (CBR)", Uint8Array.from([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0, 0]), "comic"],
    ["BOOKMOBI at byte 60", mobiHead("BOOKMOBI"), "mobi"],
    ["TEXtREAd at byte 60", mobiHead("TEXtREAd"), "mobi"],
    ["a bare ZIP", zipEntry("page1.jpg"), null],
    ["text", ascii("第一章"), null],
    ["nothing", new Uint8Array(0), null],
  ])("the first bytes of %s → %j", (_label, head, key) => {
    expect(formatFromHead(head)).toBe(key);
  });

  it("goes by the extension first and by the bytes for a name it does not know", () => {
    expect(detectFormat("a.txt", ascii("%PDF-1.4"))).toBe("txt");
    expect(detectFormat("download", ascii("%PDF-1.4"))).toBe("pdf");
    expect(detectFormat("download", ascii("hello"))).toBeNull();
  });

  it.each([
    ["cbr", "暂不支持 CBR 格式。"],
    ["toString", "暂不支持 TOSTRING 格式。"],
    ["", "暂不支持  格式。"],
  ])("refuses the unknown key %j with %j", (key, message) => {
    expect(findFormat(key)).toBeUndefined();
    expect(() => formatModule(key)).toThrow(new UnsupportedFormatError(key, message));
  });

  it("warms each format of a shelf once, and passes over keys it does not know", () => {
    const pdf = findFormat("pdf")!;
    const warm = vi.spyOn(pdf, "warm").mockImplementation(() => {});
    try {
      warmFormats(["pdf", "epub", "pdf", "djvu", "txt", "pdf"]);
      expect(warm).toHaveBeenCalledTimes(1);
    } finally {
      warm.mockRestore();
    }
  });

  it("offers every extension once, and zip for single-book packages", () => {
    expect(IMPORT_EXTENSIONS).toEqual(["pdf", "epub", "txt", "md", "markdown", "docx", "html", "htm", "htmlz", "cbz", "cbr", "mobi", "azw3", "zip"]);
    expect(new Set(FORMATS.map((f) => f.key)).size).toBe(FORMATS.length);
  });

  // A format not built yet says so clearly when opened.
  it.each(FORMATS.filter((f) => isNotReady(f.open)).map((f) => [f.key]))("%s is not built yet: opening says so", async (key) => {
    await expect(formatModule(key).open(new Uint8Array(1), {})).rejects.toThrow(`${key.toUpperCase()} 格式的阅读功能尚未就绪，请稍后再试。`);
  });

  it("every built format has a contract test beside its fixtures", () => {
    for (const f of FORMATS) {
      if (existsSync(new URL(`./${f.key}/fixtures`, import.meta.url))) expect(existsSync(new URL(`./${f.key}/contract.test.ts`, import.meta.url)), f.key).toBe(true);
    }
  });
});
