// Where the bookstore's catalogues and the download relay live. Each base address is a setting: the
// defaults below unless `qm.store.endpoints` (a JSON record of http(s) addresses) names another, which is
// how the tests point the store at loopback fakes.
import { readJson, writeText, defaultStorage } from "../../store/localKeys";

export interface StoreEndpoints {
  /** Gutendex API host; the books endpoint is `/books/`. */
  gutendex: string;
  /** Project Gutenberg's site; a book's page is `/ebooks/{id}`. */
  gutenberg: string;
  /** Open Library's site; the search API is `/search.json`, a work's page is its key. */
  openLibrary: string;
  /** Open Library's cover service; `/b/id/{cover_i}-M.jpg`. */
  openLibraryCovers: string;
  /** Chinese Wikisource; `/wiki/{page}`. */
  wikisource: string;
  /** A public CORS relay answering `/raw?url=` with the file's body unchanged. */
  relay: string;
}

export const STORE_ENDPOINT_DEFAULTS: Readonly<StoreEndpoints> = Object.freeze({
  gutendex: "https://gutendex.com",
  gutenberg: "https://www.gutenberg.org",
  openLibrary: "https://openlibrary.org",
  openLibraryCovers: "https://covers.openlibrary.org",
  wikisource: "https://zh.wikisource.org",
  relay: "https://api.allorigins.win",
});

export const STORE_ENDPOINTS_KEY = "qm.store.endpoints";

/** The address when it is an absolute http(s) URL, else null (catalogue answers are outside input). */
export function httpUrl(value: unknown): string | null {
  if (typeof value !== "string" || !value) return null;
  try {
    const u = new URL(value);
    return u.protocol === "http:" || u.protocol === "https:" ? u.href : null;
  } catch {
    return null;
  }
}

/** The base with every trailing "/" removed, then the path (which begins with "/"). */
export function joinBase(base: string, path: string): string {
  return base.replace(/\/+$/, "") + path;
}

let overrides: Partial<StoreEndpoints> | null = null;

function storedOverrides(): Partial<StoreEndpoints> {
  if (overrides) return overrides;
  const raw = readJson(defaultStorage(), STORE_ENDPOINTS_KEY);
  const out: Partial<StoreEndpoints> = {};
  if (raw && typeof raw === "object") {
    for (const key of Object.keys(STORE_ENDPOINT_DEFAULTS) as (keyof StoreEndpoints)[]) {
      const url = httpUrl((raw as Record<string, unknown>)[key]);
      if (url) out[key] = url.replace(/\/+$/, "");
    }
  }
  return out;
}

/** The addresses in effect now: each default unless a valid stored setting replaces it. */
export function storeEndpoints(): StoreEndpoints {
  return { ...STORE_ENDPOINT_DEFAULTS, ...storedOverrides() };
}

/** Replaces some addresses (stored for later starts); null goes back to the defaults. */
export function setStoreEndpoints(patch: Partial<StoreEndpoints> | null): void {
  if (patch === null) {
    overrides = {};
    writeText(defaultStorage(), STORE_ENDPOINTS_KEY, "{}");
    return;
  }
  const next: Partial<StoreEndpoints> = { ...storedOverrides() };
  for (const [key, value] of Object.entries(patch) as [keyof StoreEndpoints, string][]) {
    const url = httpUrl(value);
    if (url) next[key] = url.replace(/\/+$/, "");
  }
  overrides = next;
  writeText(defaultStorage(), STORE_ENDPOINTS_KEY, JSON.stringify(next));
}
