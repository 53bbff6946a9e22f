import { describe, expect, it } from "vitest";
import { describeFileHeader, hasPdfHeader, isFilesystemPath, isZipHeader } from "./sniff";
import { fingerprintSalt, makeBookId } from "./bookId";

const bytes = (...b: number[]) => Uint8Array.from(b);
const ascii = (s: string) => new TextEncoder().encode(s);
function pdfAt(offset: number, total = 2048): Uint8Array {
  const a = new Uint8Array(total);
  a.set(ascii("%PDF-"), offset);
  return a;
}

describe("makeBookId", () => {
  it.each([
    ["a.txt", 3, 0, "bk19j3lhq"],
    // A fingerprint salt is signed: this one is negative and is hashed with its "-".
    ["书.epub", 1048576, fingerprintSalt("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"), "bkvun4a"],
  ])("%s, %d, %d -> %s", (name, size, salt, id) => {
    expect(makeBookId(name, size, salt)).toBe(id);
  });

  it("reads the fingerprint hash as a signed number", () => {
    expect(fingerprintSalt("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08")).toBeLessThan(0);
  });
});

describe("file sniffing", () => {
  it.each([
    ["%PDF- at 0", pdfAt(0), true],
    ["%PDF- ending at byte 1,024", pdfAt(1019), true],
    ["%PDF- crossing byte 1,024", pdfAt(1020), false],
    ["%PDF without the dash", ascii("%PDF1.7"), false],
    ["short input", ascii("%PD"), false],
  ])("hasPdfHeader: %s", (_, input, want) => {
    expect(hasPdfHeader(input)).toBe(want);
  });

  it.each([
    [bytes(), false],
    [bytes(0x50), false],
    [bytes(0x50, 0x4b), true],
    [bytes(0x50, 0x4b, 3, 4), true],
    [bytes(0x4b, 0x50), false],
  ])("isZipHeader %#", (input, want) => {
    expect(isZipHeader(input)).toBe(want);
  });

  it.each([
    [bytes(), "空文件"],
    [ascii("PK"), "ZIP 压缩包（可能是 EPUB/DOCX 改了扩展名）"],
    [bytes(0x7b, 0x22), "JSON / 文本内容"],
    [ascii("[1]"), "JSON / 文本内容"],
    [bytes(0, 1, 2), "文件头 00 01 02"],
    [bytes(0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46, 0x49, 0x46), "文件头 ff d8 ff e0 00 10 4a 46"],
  ])("describeFileHeader %#", (input, want) => {
    expect(describeFileHeader(input)).toBe(want);
  });

  it.each([
    ["C:\\a.pdf", true],
    ["C:a.pdf", true],
    ["/home/u/a.pdf", true],
    ["books\\a.pdf", true],
    ["bk19j3lhq", false],
    ["blob:http://127.0.0.1/4f1c", false],
    ["", false],
  ])("isFilesystemPath(%j) = %s", (ref, want) => {
    expect(isFilesystemPath(ref)).toBe(want);
  });
});
