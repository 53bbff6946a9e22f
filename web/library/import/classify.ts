import { OOM_SIZE_BYTES } from "./limits";
import type { ImportErrorClass } from "./messages";

function errorText(err: unknown): string {
  if (err && typeof err === "object" && "message" in err) return String((err as { message: unknown }).message);
  return String(err);
}

function errorName(err: unknown): string {
  return err && typeof err === "object" && "name" in err ? String((err as { name: unknown }).name) : "";
}

const has = (text: string, words: string[]) => words.some((w) => text.includes(w));

/** Sorts an import failure by its text; the first matching class wins. */
export function classifyImportError(err: unknown, size = 0): ImportErrorClass {
  const text = errorText(err).toLowerCase();
  const name = errorName(err);
  if (name === "RangeError" || has(text, ["out of memory", "allocation failed", "array buffer allocation", "maximum call stack"]))
    return "out-of-memory";
  if (has(text, ["drm", "加密", "受保护"])) return "drm";
  if (text.includes("quota") || (text.includes("exceed") && text.includes("storage")) || has(text, ["存储空间", "配额"]))
    return "quota";
  if (has(text, ["不支持", "暂不支持", "unsupported"])) return "unsupported";
  if (has(text, ["损坏", "malformed", "格式不正确", "corrupt", "缺少", "无法解析"])) return "corrupt";
  if (size > OOM_SIZE_BYTES) return "out-of-memory";
  return "unknown";
}

/** The code written to the local log for a failure: the first 60 characters of an error's message. */
export function importErrorCode(err: unknown): string {
  return err instanceof Error || (err && typeof err === "object" && "message" in err)
    ? errorText(err).slice(0, 60) || "unknown"
    : "unknown";
}

/** Attaches the id of the half-written book row to an error, keeping the error's own class and text. */
export function withBookId(err: unknown, bookId: string): Error & { bookId: string } {
  if (err && typeof err === "object") {
    try {
      (err as { bookId?: string }).bookId = bookId;
      if ((err as { bookId?: string }).bookId === bookId) return err as Error & { bookId: string };
    } catch {
      // frozen or exotic object: wrap below
    }
  }
  const wrapped = new Error(errorText(err)) as Error & { bookId: string };
  wrapped.bookId = bookId;
  return wrapped;
}

export function bookIdOf(err: unknown): string | undefined {
  const id = err && typeof err === "object" ? (err as { bookId?: unknown }).bookId : undefined;
  return typeof id === "string" && id ? id : undefined;
}
