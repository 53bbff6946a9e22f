// Files that cannot be opened as a PDF: the error callers branch on (`kind`) and show as it is (`message`).
export type PdfOpenErrorKind = "not-pdf" | "encrypted" | "corrupt" | "unknown";

export class PdfOpenError extends Error {
  constructor(
    readonly kind: PdfOpenErrorKind,
    message: string,
  ) {
    super(message);
    this.name = "PdfOpenError";
  }
}

/** A file size as the refusal writes it: bytes below 1 KiB, else MiB with one decimal. */
export function pdfSizeText(size: number): string {
  return size < 1024 ? size + " 字节" : (size / 1048576).toFixed(1) + " MB";
}

export const notPdfMessage = (described: string, size: number): string =>
  `这个文件不是有效的 PDF（识别为：${described}，共 ${pdfSizeText(size)}）。请确认文件没有损坏，或换一个正确的 PDF。`;

export const ENCRYPTED_MESSAGE = "这个 PDF 有密码保护，当前版本还不支持加密文档。";
export const CORRUPT_MESSAGE = "PDF 内容损坏或不完整（常见于下载未完成、传输被截断的文件）。";

/** What pdf.js's failure to open a file means to the user. */
export function openFailure(err: unknown): PdfOpenError {
  const name = (err as { name?: unknown } | null)?.name;
  if (name === "PasswordException") return new PdfOpenError("encrypted", ENCRYPTED_MESSAGE);
  if (name === "InvalidPDFException") return new PdfOpenError("corrupt", CORRUPT_MESSAGE);
  const message = err instanceof Error ? err.message : typeof err === "string" ? err : "";
  return new PdfOpenError("unknown", "打开失败：" + (message || "未知错误"));
}
