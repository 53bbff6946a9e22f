// What the studio keeps in local storage: the unfinished breakdown task of a book, the breakdown scope, and
// the copies snapshot of a book. Reads fail soft; writes that fail are skipped.
import { readJson, readText, writeText, type StorageLike } from "../../store/localKeys";
import { STUDIO_KEYS, STUDIO_LIMITS } from "./messages";
import type { Copy, CopyCard } from "./types";

type Store = StorageLike;

export interface CopyEdit {
  title: string;
  body: string;
  tags: string[];
}

export interface CopiesSnapshot {
  copiesByPlatform: Record<string, Copy[]>;
  edits: Record<string, CopyEdit>;
  copyTopics: Record<string, string[]>;
  copyTopicIds: Record<string, string[]>;
  at: number;
}

export function taskStore(storage: Store) {
  return {
    get: (bookId: string): string => readText(storage, STUDIO_KEYS.task(bookId)) ?? "",
    set(bookId: string, taskId: string): void {
      if (taskId) return writeText(storage, STUDIO_KEYS.task(bookId), taskId);
      try {
        storage.removeItem(STUDIO_KEYS.task(bookId));
      } catch {
        // the next start finds the task gone in the cloud and makes a new one
      }
    },
  };
}

export type TaskStore = ReturnType<typeof taskStore>;

/** The most chapters a breakdown writes: a positive number under the scope key, else 12. */
export function readScope(storage: Store): number {
  const raw = readText(storage, STUDIO_KEYS.scope);
  const n = Number(raw);
  return raw && Number.isFinite(n) && n > 0 ? n : STUDIO_LIMITS.defaultScope;
}

/** The snapshot's text, or null when it is over the size cap. */
export function snapshotText(snapshot: CopiesSnapshot): string | null {
  const text = JSON.stringify(snapshot);
  return text.length > STUDIO_LIMITS.snapshotChars ? null : text;
}

/** Writes the snapshot unless it is over the size cap; a failed write is skipped. */
export function saveSnapshot(storage: Store, bookId: string, snapshot: CopiesSnapshot): void {
  const text = snapshotText(snapshot);
  if (text !== null) writeText(storage, STUDIO_KEYS.copies(bookId), text);
}

const isObj = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const str = (v: unknown) => (typeof v === "string" ? v : "");
const texts = (v: unknown, max = Infinity) => (Array.isArray(v) ? v.filter((t): t is string => typeof t === "string").slice(0, max) : []);
const filled = (v: unknown) => typeof v === "string" && v.trim() !== "";

function readCards(v: unknown): CopyCard[] | undefined {
  if (!Array.isArray(v) || v.length === 0 || v.length > 3) return undefined;
  if (!v.every((c) => isObj(c) && filled(c.headline) && filled(c.quote) && filled(c.note))) return undefined;
  return v.map((c) => ({ headline: c.headline, quote: c.quote, note: c.note }));
}

function readCopy(v: unknown): Copy | null {
  if (!isObj(v) || typeof v.body !== "string") return null;
  const copy: Copy = { title: str(v.title), body: v.body, tags: texts(v.tags, 12), quotes: texts(v.quotes, 6) };
  const cards = readCards(v.cards);
  if (cards) copy.cards = cards;
  if (isObj(v.digest) && filled(v.digest.quote) && filled(v.digest.note)) copy.digest = { quote: v.digest.quote as string, note: v.digest.note as string };
  return copy;
}

function readLists(v: unknown): Record<string, string[]> {
  const out: Record<string, string[]> = {};
  if (isObj(v)) for (const [k, list] of Object.entries(v)) if (Array.isArray(list)) out[k] = list.map((t) => (typeof t === "string" ? t : String(t ?? "")));
  return out;
}

/** The book's snapshot as stored, repaired entry by entry; null when absent, unreadable or without copies. */
export function loadSnapshot(storage: Store, bookId: string): CopiesSnapshot | null {
  const raw = readJson(storage, STUDIO_KEYS.copies(bookId));
  if (!isObj(raw) || !isObj(raw.copiesByPlatform)) return null;
  const copiesByPlatform: Record<string, Copy[]> = {};
  for (const [platform, list] of Object.entries(raw.copiesByPlatform)) {
    if (!Array.isArray(list)) continue;
    const copies = list
      .slice(0, STUDIO_LIMITS.snapshotCopies)
      .map(readCopy)
      .filter((c): c is Copy => c !== null);
    if (copies.length) copiesByPlatform[platform] = copies;
  }
  if (!Object.keys(copiesByPlatform).length) return null;
  const edits: Record<string, CopyEdit> = {};
  if (isObj(raw.edits))
    for (const [key, e] of Object.entries(raw.edits)) if (isObj(e) && typeof e.body === "string") edits[key] = { title: str(e.title), body: e.body, tags: texts(e.tags) };
  return {
    copiesByPlatform,
    edits,
    copyTopics: readLists(raw.copyTopics),
    copyTopicIds: readLists(raw.copyTopicIds),
    at: typeof raw.at === "number" ? raw.at : 0,
  };
}
