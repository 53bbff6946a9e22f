import { describe, expect, it } from "vitest";
import { BOOK_COVER_PALETTES, coverHash, coverKey, pickCoverPalette } from "./palette";
import { cleanCoverTitle, coverAuthorLine, fitCoverTitleSize, formatBadge, truncateToWidth } from "./title";

const cjk = (n: number) => "书".repeat(n);
const latin = (n: number) => "a".repeat(n);

function unitLoopFnv(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h = (h ^ text.charCodeAt(i)) >>> 0;
    h = Number((BigInt(h) * 16777619n) % 4294967296n);
  }
  return h;
}

describe("cover palette", () => {
  it.each([
    ["abc|", 0xd6348655, 5],
    ["|", 0xf90c4a3b, 9],
  ])("hashes %j to %i and picks palette %i", (key, hash, index) => {
    expect(coverHash(key)).toBe(hash);
    expect(pickCoverPalette(key)).toBe(BOOK_COVER_PALETTES[index]);
  });

  it("mixes each UTF-16 unit of an astral title whole", () => {
    const key = "𠀀𝄞书|作者";
    expect(key.length).toBe(8);
    expect(coverHash(key)).toBe(unitLoopFnv(key));
    expect(coverHash("𝄞|")).not.toBe(coverHash("\uD834|"));
  });

  it("keys on the raw trimmed title and author, not on format or id", () => {
    expect(coverKey({ title: "  abc.pdf ", author: null })).toBe("abc.pdf|");
    expect(coverKey({ title: "T", author: " A " })).toBe("T|A");
    expect(coverKey({})).toBe("|");
  });
});

describe("cover titles", () => {
  it.each([
    ["《书》", "书"],
    ["Notes.PDF", "Notes"],
    ["Notes.htm", "Notes.htm"],
    ["Notes.markdown", "Notes.markdown"],
    ["a.HTMLZ", "a"],
    ["《x.epub》", "x"],
    ["  ", "未命名"],
    [".pdf", "未命名"],
    [undefined, "未命名"],
  ])("cleanCoverTitle(%j) → %j", (raw, shown) => {
    expect(cleanCoverTitle(raw)).toBe(shown);
  });

  it.each([
    [cjk(16), cjk(16)],
    [cjk(17), cjk(15) + "…"],
    [latin(29), latin(29)],
    [latin(30), latin(27) + "…"],
    [cjk(14) + "，" + cjk(5), cjk(14) + "…"],
    ["  " + cjk(3) + "  ", cjk(3)],
  ])("truncateToWidth(%j, 16) → %j", (text, out) => {
    expect(truncateToWidth(text, 16)).toBe(out);
  });

  it("author line is the trimmed author within 16 units", () => {
    expect(coverAuthorLine(" 鲁迅 ")).toBe("鲁迅");
    expect(coverAuthorLine(undefined)).toBe("");
  });

  it.each([
    [0, 3, 11.5],
    [20, 3, 11.5],
    [21, 3, 10],
    [30, 3, 7.6],
    [40, 3, 5.8],
    [60, 3, 5.2],
    [200, 3, 5.2],
    [13, 2, 11.5],
    [16, 2, 10],
    [20, 2, 7.6],
  ])("%i CJK characters in %i lines → %f cqw", (n, lines, size) => {
    expect(fitCoverTitleSize(cjk(n), lines)).toBe(size);
  });

  it.each([
    ["comic", "CBZ"],
    ["mobi", "MOBI"],
    ["md", "MD"],
    ["docx", "DOCX"],
    ["html", "HTML"],
    ["pdf", "PDF"],
    ["epub", "EPUB"],
    ["txt", "TXT"],
    [undefined, ""],
  ])("formatBadge(%j) → %j", (format, badge) => {
    expect(formatBadge(format)).toBe(badge);
  });
});
