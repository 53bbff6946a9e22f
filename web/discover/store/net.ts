// The bookstore's two network helpers: a JSON GET with a time limit, and a file download that tries the
// file's own address first and then the same file through the CORS relay.
import { MAX_IMPORT_BYTES } from "../../library";
import { httpUrl, joinBase, storeEndpoints } from "./endpoints";
import { MSG_DOWNLOAD_FAILED, MSG_DOWNLOAD_TOO_LARGE } from "./messages";

export const JSON_LIMIT_MS = 12_000;
export const DOWNLOAD_LIMIT_MS = 25_000;

/**
 * A timer that aborts its own request. `AbortController.abort()` (not `AbortSignal.timeout`) so the
 * failure is the platform's abort error, whose text says "abort" in every engine.
 */
function abortAfter(ms: number): { signal: AbortSignal; clear(): void } {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ms);
  return { signal: controller.signal, clear: () => clearTimeout(timer) };
}

/** GET and parse JSON; a non-OK answer fails with "HTTP {status}", a timeout with the abort error. */
export async function fetchJsonWithTimeout(url: string, limit = JSON_LIMIT_MS): Promise<unknown> {
  const timer = abortAfter(limit);
  try {
    const res = await fetch(url, { signal: timer.signal });
    if (!res.ok) throw new Error("HTTP " + res.status);
    return await res.json();
  } finally {
    timer.clear();
  }
}

class TooLargeError extends Error {}

/** The body as a Blob, refusing anything larger than the library imports (before it fills memory). */
async function cappedBlob(res: Response, cap: number): Promise<Blob> {
  const declared = Number(res.headers.get("content-length"));
  if (Number.isFinite(declared) && declared > cap) throw new TooLargeError(MSG_DOWNLOAD_TOO_LARGE);
  const type = res.headers.get("content-type") ?? "";
  if (!res.body) {
    const blob = await res.blob();
    if (blob.size > cap) throw new TooLargeError(MSG_DOWNLOAD_TOO_LARGE);
    return blob;
  }
  const reader = res.body.getReader();
  const parts: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > cap) {
      void reader.cancel().catch(() => undefined);
      throw new TooLargeError(MSG_DOWNLOAD_TOO_LARGE);
    }
    parts.push(value);
  }
  return new Blob(parts as BlobPart[], { type });
}

/** The relay's address for a file: `{relay}/raw?url={the file's address, URI-encoded}`. */
export function relayUrl(url: string, relay = storeEndpoints().relay): string {
  return joinBase(relay, "/raw?url=" + encodeURIComponent(url));
}

/**
 * Downloads a book file: directly, then through the relay. The first OK body wins; a non-OK status moves on,
 * a failed request is remembered and the next address tried. Both failing raises the last failure, or
 * "下载失败" when both answered with unsuccessful statuses. Only http(s) addresses are fetched.
 */
export async function downloadBookFile(url: string, limit = DOWNLOAD_LIMIT_MS, cap = MAX_IMPORT_BYTES): Promise<Blob> {
  const own = httpUrl(url);
  if (!own) throw new Error(MSG_DOWNLOAD_FAILED);
  let failure: unknown = null;
  for (const address of [own, relayUrl(own)]) {
    const timer = abortAfter(limit);
    try {
      const res = await fetch(address, { signal: timer.signal });
      if (res.ok) return await cappedBlob(res, cap);
    } catch (err) {
      // a file too large for the library is as large through the relay
      if (err instanceof TooLargeError) throw err;
      failure = err;
    } finally {
      timer.clear();
    }
  }
  if (failure) throw failure;
  throw new Error(MSG_DOWNLOAD_FAILED);
}
