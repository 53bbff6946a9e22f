import { describe, expect, it } from "vitest";
import { describeFileHeader, hasPdfHeader, isZipHeader } from "./sniff";

const bytes = (...b: number[]) => Uint8Array.from(b);
const ascii = (s: string) => new TextEncoder().encode(s);
function pdfAt(offset: number, total = 2048): Uint8Array {
  const a = new Uint8Array(total);
  a.set(ascii("%PDF-"), offset);
  return a;
}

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
});
