import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { ARCHIVE_LIMITS, ArchiveError, archiveCompression, archiveTooLarge, openArchive, unzip, type DirectoryReader } from "./archive";
import { decodeUtf8, decodeUtf8InScript, normalizePath } from "./text";

const book = () =>
  zipSync({
    mimetype: [strToU8("application/epub+zip"), { level: 0 }],
    "OEBPS/text/ch1.xhtml": strToU8("<p>第一章</p>".repeat(50)),
    "OEBPS/images/a.png": Uint8Array.from([0x89, 0x50, 0x4e, 0x47]),
  });

/** Offsets of every central-directory header (signature PK 1 2) in a ZIP. */
function centralHeaders(zip: Uint8Array): number[] {
  const at: number[] = [];
  for (let i = 0; i + 4 <= zip.length; i++) if (zip[i] === 0x50 && zip[i + 1] === 0x4b && zip[i + 2] === 1 && zip[i + 3] === 2) at.push(i);
  return at;
}

describe("archive reader", () => {
  it("lists entries in archive order and reads stored and deflated entries as bytes, text and blobs", async () => {
    const a = openArchive(book());
    expect(a.names).toEqual(["mimetype", "OEBPS/text/ch1.xhtml", "OEBPS/images/a.png"]);
    expect(a.text("mimetype")).toBe("application/epub+zip");
    expect(a.text("OEBPS/text/ch1.xhtml")).toBe("<p>第一章</p>".repeat(50));
    expect(a.size("OEBPS/text/ch1.xhtml")).toBe(strToU8("<p>第一章</p>".repeat(50)).length);
    expect(a.bytes("OEBPS/images/a.png")).toEqual(Uint8Array.from([0x89, 0x50, 0x4e, 0x47]));
    const blob = a.blob("OEBPS/images/a.png", "image/png")!;
    expect(blob.type).toBe("image/png");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(Uint8Array.from([0x89, 0x50, 0x4e, 0x47]));
  });

  it("answers a missing entry with nothing, never an error", () => {
    const a = openArchive(book());
    expect([a.has("nope"), a.size("nope"), a.bytes("nope"), a.text("nope"), a.blob("nope")]).toEqual([false, -1, null, "", null]);
  });

  it("inflates the whole archive for unzip, in archive order", () => {
    const all = unzip(book());
    expect([...all.keys()]).toEqual(["mimetype", "OEBPS/text/ch1.xhtml", "OEBPS/images/a.png"]);
    expect(decodeUtf8(all.get("mimetype"))).toBe("application/epub+zip");
  });

  it("refuses what is not a ZIP", () => {
    expect(() => openArchive(strToU8("GIF89a, not an archive at all"))).toThrow(ArchiveError);
    expect(() => openArchive(new Uint8Array(0))).toThrow(ArchiveError);
  });

  it("refuses an entry compressed other than stored or deflate, naming it", () => {
    const zip = zipSync({ "a.txt": [strToU8("hello"), { level: 0 }] });
    for (const at of centralHeaders(zip)) zip[at + 10] = 12; // bzip2
    expect(() => openArchive(zip)).toThrow(new ArchiveError(archiveCompression("a.txt", 12)));
  });

  it("refuses, before inflating anything, an archive whose entries claim more than the cap", () => {
    const claim = (size: number, level: 0 | 9) => {
      const zip = zipSync({ "a.txt": [strToU8("tiny"), { level: 0 }], "b.txt": [strToU8("x".repeat(100_000)), { level }] });
      new DataView(zip.buffer).setUint32(centralHeaders(zip)[1] + 24, size, true); // what b.txt says it inflates to
      return zip;
    };
    expect(() => openArchive(claim(ARCHIVE_LIMITS.inflatedBytes, 0))).toThrow(new ArchiveError(archiveTooLarge()));
    // a deflated entry claiming more than deflate can expand its compressed size to is refused too
    expect(() => openArchive(claim(ARCHIVE_LIMITS.inflatedBytes - 10, 9))).toThrow(ArchiveError);
    expect(openArchive(claim(100_000, 9)).text("b.txt")).toBe("x".repeat(100_000));
  });

  it("refuses an archive of more entries than the cap, and the text says it may be damaged", () => {
    let listed = 0;
    const many: DirectoryReader = (_bytes, accept) => {
      for (let i = 0; i <= ARCHIVE_LIMITS.entries; i++) {
        accept({ name: `p${i}.jpg`, compression: 8, size: 10, originalSize: 10, dataStart: 0 });
        listed++;
      }
    };
    expect(() => openArchive(new Uint8Array(4), many)).toThrow(new ArchiveError(archiveTooLarge()));
    // the listing stops at the entry past the cap; entries are inflated only when read
    expect(listed).toBe(ARCHIVE_LIMITS.entries);
    expect(archiveTooLarge()).toContain("损坏");
  });
});

describe("archive paths and text", () => {
  it.each([
    ["OEBPS/Text", "../Images/a.png", "OEBPS/Images/a.png"],
    ["OEBPS/Text", "./ch2.xhtml#sec", "OEBPS/Text/ch2.xhtml"],
    ["OEBPS", "a//b/./c.xhtml", "OEBPS/a/b/c.xhtml"],
    ["", "../../x.png", "x.png"],
    ["OEBPS", "/root/a.png", "root/a.png"],
    ["OEBPS", "http://example.com/a.png", "http://example.com/a.png"],
    ["OEBPS", "%E7%AB%A0%201.xhtml", "OEBPS/章 1.xhtml"],
    ["OEBPS", "#only-a-fragment", "OEBPS"],
  ])("normalizePath(%j, %j) → %j", (base, href, want) => {
    expect(normalizePath(base, href)).toBe(want);
  });

  it("throws on a malformed percent escape, so that the caller skips that one reference", () => {
    expect(() => normalizePath("OEBPS", "%E4%B8.png")).toThrow(URIError);
  });

  it("decodes UTF-8 without ever throwing", () => {
    expect(decodeUtf8(null)).toBe("");
    expect(decodeUtf8(new Uint8Array(0))).toBe("");
    expect(decodeUtf8(Uint8Array.from([0x61, 0xff, 0x62]))).toBe("a\uFFFDb");
  });
});

describe("UTF-8 decoded by script", () => {
  const bytes = (...xs: number[]) => Uint8Array.from(xs);
  const cases: [string, Uint8Array][] = [
    ["ASCII", strToU8("plain text")],
    ["two-, three- and four-byte characters", strToU8("é 中文 𠀀 😀 \u00a0\u200b")],
    ["a byte-order mark", bytes(0xef, 0xbb, 0xbf, 0x41, 0xef, 0xbb, 0xbf)],
    ["a text longer than one chunk, a pair at the chunk's edge", strToU8("a".repeat(8191) + "😀" + "中".repeat(9000))],
    ["an invalid byte", bytes(0x41, 0xff, 0x42)],
    ["a cut sequence at the end", bytes(0x41, 0xe4, 0xb8)],
    ["a continuation byte alone", bytes(0x80, 0x41)],
    ["an overlong form", bytes(0xc0, 0xaf, 0xe0, 0x80, 0xaf)],
    ["an encoded surrogate", bytes(0xed, 0xa0, 0x80)],
    ["a code point past U+10FFFF", bytes(0xf4, 0x90, 0x80, 0x80)],
    ["nothing", bytes()],
  ];
  it.each(cases)("%s reads as the platform's decoder reads it", (_name, input) => {
    expect(decodeUtf8InScript(input)).toBe(decodeUtf8(input));
  });
});
