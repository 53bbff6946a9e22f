// Extra lexicon entries published by the cloud service, kept for a day. The reply is outside input: it
// is read as data only (the matcher walks a trie, nothing is compiled from it) and cut to size.
import { cloudBaseUrl, joinUrl, timeoutSignal } from "../../sync/cloudBase";
import type { LexiconEntry, Severity } from "./types";

export const WORDLIST_KEY = "qm.cmp.wordlist.v1";
const MAX_AGE_MS = 24 * 60 * 60 * 1000;
const TIMEOUT_MS = 8000;
const MAX_ENTRIES = 3000;
const MAX_SUGGEST = 4;

export interface WordlistCache {
  at: number;
  extra: LexiconEntry[];
}

const SEVERITIES: readonly Severity[] = ["error", "warn", "info"];

/** The usable entries of a reply's `extra`: words trimmed, unknown fields defaulted, at most 3000. */
export function sanitizeWordlist(extra: unknown): LexiconEntry[] {
  if (!Array.isArray(extra)) return [];
  const out: LexiconEntry[] = [];
  for (const item of extra) {
    if (out.length >= MAX_ENTRIES) break;
    if (!item || typeof item !== "object" || Array.isArray(item)) continue;
    const raw = item as Record<string, unknown>;
    const word = typeof raw.word === "string" ? raw.word.trim() : "";
    if (!word) continue;
    const severity = SEVERITIES.find((s) => s === raw.severity) ?? "warn";
    const category = typeof raw.category === "string" && raw.category.trim() ? raw.category.trim() : "自定义";
    const suggest = Array.isArray(raw.suggest) ? raw.suggest.filter((s): s is string => typeof s === "string").slice(0, MAX_SUGGEST) : [];
    out.push({ word, category, severity, suggest });
  }
  return out;
}

function readCache(now: number): LexiconEntry[] | null {
  try {
    const parsed = JSON.parse(localStorage.getItem(WORDLIST_KEY) ?? "null") as Partial<WordlistCache> | null;
    if (!parsed || typeof parsed !== "object" || !Array.isArray(parsed.extra) || typeof parsed.at !== "number") return null;
    if (now - parsed.at > MAX_AGE_MS) return null;
    return sanitizeWordlist(parsed.extra);
  } catch {
    return null;
  }
}

function writeCache(cache: WordlistCache): void {
  try {
    localStorage.setItem(WORDLIST_KEY, JSON.stringify(cache));
  } catch {
    // a full or unavailable storage only costs a fetch next time
  }
}

export interface WordlistOptions {
  /** The cloud service (the page's by default). */
  base?: string;
  now?: () => number;
}

/** The cloud's extra entries; never fails: an empty list when nothing is available. */
export async function loadCloudWordlist(options: WordlistOptions = {}): Promise<LexiconEntry[]> {
  const now = (options.now ?? Date.now)();
  const cached = readCache(now);
  if (cached) return cached;
  let body: unknown;
  try {
    const res = await fetch(joinUrl(options.base ?? cloudBaseUrl, "/api/compliance/wordlist"), { signal: timeoutSignal(TIMEOUT_MS) });
    if (!res.ok) return [];
    body = await res.json();
  } catch {
    return [];
  }
  const extra = sanitizeWordlist(body && typeof body === "object" ? (body as Record<string, unknown>).extra : undefined);
  writeCache({ at: now, extra });
  return extra;
}
