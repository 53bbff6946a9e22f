// Covers from the Open Library service, looked up by title and author only while the user has switched it
// on ("联网封面"). Requests carry no credentials and no referrer, and each is given up after 5 s; images
// arrive as bytes and leave as JPEG data URLs, so the page never shows a remote image.

export const NET_COVER_KEY = "qm.cover.net";
/** Where the search and the cover images are asked for; settings, so a test can point them at a fake. */
export const SEARCH_ORIGIN_KEY = "qm.cover.searchOrigin";
export const IMAGE_ORIGIN_KEY = "qm.cover.imageOrigin";
export const OPEN_LIBRARY_SEARCH = "https://openlibrary.org";
export const OPEN_LIBRARY_COVERS = "https://covers.openlibrary.org";

export const NET_COVER_TIMEOUT_MS = 5000;
/** Downloaded images smaller than this are placeholders, not covers. */
export const MIN_COVER_BYTES = 1024;
const SEARCH_LIMIT = "5";
const SEARCH_FIELDS = "cover_i,title,author_name";

type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

export interface NetCoverDeps {
  storage(): KeyValueStore | null;
  fetch(url: string, init: RequestInit): Promise<Response>;
  /** Absent where the browser has none: then no request is made. */
  AbortController?: typeof AbortController;
  /** A JPEG data URL of the image within 360 × 480, or "" when it cannot be decoded. */
  thumbnail(bytes: Uint8Array): Promise<string>;
  timeoutMs?: number;
}

function read(deps: Pick<NetCoverDeps, "storage">, key: string): string | null {
  try {
    return deps.storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function isNetCoverEnabled(deps: Pick<NetCoverDeps, "storage">): boolean {
  return read(deps, NET_COVER_KEY) === "1";
}

export function setNetCoverEnabled(deps: Pick<NetCoverDeps, "storage">, on: boolean): void {
  try {
    deps.storage()?.setItem(NET_COVER_KEY, on ? "1" : "0");
  } catch {
    // the switch stays as it was
  }
}

/** An origin setting: an http(s) address without its trailing slashes, else the default. */
function originSetting(deps: Pick<NetCoverDeps, "storage">, key: string, fallback: string): string {
  const value = read(deps, key);
  return value && /^https?:\/\/[^\s/?#]+$/i.test(value.replace(/\/+$/, "")) ? value.replace(/\/+$/, "") : fallback;
}

export function openLibraryOrigins(deps: Pick<NetCoverDeps, "storage">): { search: string; covers: string } {
  return {
    search: originSetting(deps, SEARCH_ORIGIN_KEY, OPEN_LIBRARY_SEARCH),
    covers: originSetting(deps, IMAGE_ORIGIN_KEY, OPEN_LIBRARY_COVERS),
  };
}

const BOOK_EXTENSION = /\.(?:pdf|epub|txt|md|docx|mobi|azw3|cbz|cbr|html|htmlz)$/i;

/** A title (or author) as the search wants it: no book-title brackets, no file extension, single spaces. */
export function cleanLookupTitle(text: string | null | undefined): string {
  let t = text ?? "";
  if (t.length >= 2 && t.startsWith("《") && t.endsWith("》")) t = t.slice(1, -1);
  t = t.replace(/[《》「」『』【】]/g, " ");
  t = t.replace(BOOK_EXTENSION, "");
  return t.replace(/\s+/g, " ").trim();
}

const charCount = (s: string) => [...s].length;

/** The part before the last "：", ":", "—" or "–" that leaves at least two characters in front; else "". */
export function titleBeforeSeparator(title: string): string {
  for (let i = title.length - 1; i > 0; i--) {
    if (!"：:—–".includes(title[i])) continue;
    const front = title.slice(0, i).trim();
    if (charCount(front) >= 2) return front;
  }
  return "";
}

/** One request, given up (null) without an abort controller, on a failure, a bad status or after the timeout. */
async function fetchWithTimeout<T>(deps: NetCoverDeps, url: string, body: (res: Response) => Promise<T>): Promise<T | null> {
  const Controller = deps.AbortController;
  if (!Controller) return null;
  const controller = new Controller();
  const timer = setTimeout(() => controller.abort(), deps.timeoutMs ?? NET_COVER_TIMEOUT_MS);
  try {
    const res = await deps.fetch(url, { credentials: "omit", referrerPolicy: "no-referrer", signal: controller.signal });
    if (!res.ok) return null;
    // the body is read within the same time limit
    return await body(res);
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

/** The first cover among the search's results that downloads, is no placeholder and decodes; else "". */
export async function searchOpenLibraryCover(deps: NetCoverDeps, title: string, author: string): Promise<string> {
  const origins = openLibraryOrigins(deps);
  const query = new URLSearchParams({ title });
  if (author) query.set("author", author);
  query.set("limit", SEARCH_LIMIT);
  query.set("fields", SEARCH_FIELDS);
  const answer = await fetchWithTimeout(deps, `${origins.search}/search.json?${query}`, (r) => r.json() as Promise<unknown>);
  const docs = (answer as { docs?: unknown } | null)?.docs;
  if (!Array.isArray(docs)) return "";
  for (const doc of docs) {
    const id = (doc as { cover_i?: unknown } | null)?.cover_i;
    // the id goes into a path: only a plain number is taken
    if (typeof id !== "number" || !Number.isSafeInteger(id) || id < 0) continue;
    const bytes = await fetchWithTimeout(deps, `${origins.covers}/b/id/${id}-L.jpg`, async (r) => new Uint8Array(await r.arrayBuffer()));
    if (!bytes || bytes.length < MIN_COVER_BYTES) continue;
    const thumb = await deps.thumbnail(bytes).catch(() => "");
    if (thumb) return thumb;
  }
  return "";
}

/** A cover for the title and author from Open Library, or "" (switch off, title too short, nothing found). */
export async function lookupNetCover(deps: NetCoverDeps, title: string, author: string): Promise<string> {
  try {
    if (!isNetCoverEnabled(deps)) return "";
    const t = cleanLookupTitle(title);
    if (charCount(t) < 2) return "";
    const a = cleanLookupTitle(author);
    const found = await searchOpenLibraryCover(deps, t, a);
    if (found) return found;
    const short = titleBeforeSeparator(t);
    return short && short !== t ? await searchOpenLibraryCover(deps, short, a) : "";
  } catch {
    return "";
  }
}
