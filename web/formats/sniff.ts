// Magic-byte tests over a file's first bytes, shared by the format modules, the import and the bookshelf.
// Callers pass at most the file's first 1,024 bytes.

const HEAD_LIMIT = 1024;
const PDF_MAGIC = [0x25, 0x50, 0x44, 0x46, 0x2d]; // "%PDF-"
const RAR_MAGIC = [0x52, 0x61, 0x72, 0x21, 0x1a, 0x07]; // "Rar!" 1A 07

export function hasPdfHeader(bytes: Uint8Array): boolean {
  const end = Math.min(bytes.length, HEAD_LIMIT) - PDF_MAGIC.length;
  outer: for (let i = 0; i <= end; i++) {
    for (let j = 0; j < PDF_MAGIC.length; j++) if (bytes[i + j] !== PDF_MAGIC[j]) continue outer;
    return true;
  }
  return false;
}

export function isZipHeader(bytes: Uint8Array): boolean {
  return bytes.length >= 2 && bytes[0] === 0x50 && bytes[1] === 0x4b;
}

export function isRarArchive(bytes: Uint8Array): boolean {
  return bytes.length >= RAR_MAGIC.length && RAR_MAGIC.every((b, i) => bytes[i] === b);
}

const ascii = (bytes: Uint8Array, at: number, length: number): string =>
  String.fromCharCode(...bytes.subarray(at, at + length));

/** A Palm database of a MOBI or AZW3 book: type and creator "BOOKMOBI" (or "TEXtREAd") at byte 60. */
export function isMobiHeader(bytes: Uint8Array): boolean {
  const tag = ascii(bytes, 60, 8);
  return tag === "BOOKMOBI" || tag === "TEXtREAd";
}

/** An EPUB's first entry: an uncompressed "mimetype" naming application/epub+zip. */
export function isEpubHeader(bytes: Uint8Array): boolean {
  return isZipHeader(bytes) && ascii(bytes, 30, 8) === "mimetype" && ascii(bytes, 38, 20) === "application/epub+zip";
}

/** What a file that failed a format test seems to be, for error messages. */
export function describeFileHeader(bytes: Uint8Array): string {
  if (bytes.length === 0) return "空文件";
  if (isZipHeader(bytes)) return "ZIP 压缩包（可能是 EPUB/DOCX 改了扩展名）";
  if (bytes[0] === 0x7b || bytes[0] === 0x5b) return "JSON / 文本内容";
  const hex = Array.from(bytes.subarray(0, 8), (b) => b.toString(16).padStart(2, "0"));
  return "文件头 " + hex.join(" ");
}

/** A Word document's usual first entry: "[Content_Types].xml". */
export function isDocxHeader(bytes: Uint8Array): boolean {
  return isZipHeader(bytes) && ascii(bytes, 30, 19) === "[Content_Types].xml";
}
