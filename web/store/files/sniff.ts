// Small byte tests shared by the import, the bookshelf's health check and the PDF loader.
// Callers pass at most the file's first 1,024 bytes.

const HEAD_LIMIT = 1024;
const PDF_MAGIC = [0x25, 0x50, 0x44, 0x46, 0x2d]; // "%PDF-"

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

/** What a file that failed a format test seems to be, for error messages. */
export function describeFileHeader(bytes: Uint8Array): string {
  if (bytes.length === 0) return "空文件";
  if (isZipHeader(bytes)) return "ZIP 压缩包（可能是 EPUB/DOCX 改了扩展名）";
  if (bytes[0] === 0x7b || bytes[0] === 0x5b) return "JSON / 文本内容";
  const hex = Array.from(bytes.subarray(0, 8), (b) => b.toString(16).padStart(2, "0"));
  return "文件头 " + hex.join(" ");
}

/** True for a path on disk (a book imported by path); false for a book id, a "blob:" URL or nothing. */
export function isFilesystemPath(ref: string | null | undefined): boolean {
  if (!ref || ref.startsWith("blob:")) return false;
  return ref.includes("/") || ref.includes("\\") || /^[A-Za-z]:/.test(ref);
}
