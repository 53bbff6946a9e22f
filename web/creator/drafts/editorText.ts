// The draft editor's text rules and its storage: the length limit per platform, the insertion snippets,
// replace requests and the snapshot history kept per storage key.
import type { PolishMode } from "../../ai/cloud";
import { defaultStorage, readJson, readText, writeJson, writeText } from "../../store/localKeys";

export const DRAFT_TEXT_PREFIX = "qm.draft.";
export const DRAFT_VERSIONS_PREFIX = "qm.draft.ver.";
export const DRAFT_VERSION_LIMIT = 10;

export const POLISH_MODES: readonly { id: PolishMode; label: string }[] = [
  { id: "deai", label: "去 AI 味" },
  { id: "persona", label: "加个人口吻" },
  { id: "shorten", label: "缩写" },
  { id: "expand", label: "扩写" },
];

const LIMITS: Readonly<Record<string, number>> = { xiaohongshu: 1000, wechat: 0 };

/** The platform's length limit in characters that are not white space; 0 = none. */
export const draftLimit = (platform: string): number => LIMITS[platform] ?? 0;

export function countChars(text: string): number {
  let n = 0;
  for (const ch of text) if (!/\s/.test(ch)) n++;
  return n;
}

export const IMAGE_MARKER = "![图片]";

/** Line breaks put before an image marker: none at the start or after an empty line, one after a line break, else two. */
export function imageBreaks(before: string): string {
  if (!before || before.endsWith("\n\n")) return "";
  return before.endsWith("\n") ? "\n" : "\n\n";
}

export const quoteSnippet = (quote: string) => "> " + quote;

/** A quote chip's label: at most 18 characters, then "…". */
export const chipLabel = (quote: string) => ([...quote].length > 18 ? [...quote].slice(0, 18).join("") + "…" : quote);

/** A snippet added in the preview: after two line breaks, followed by one. */
export const appendSnippet = (text: string, snippet: string) => `${text}\n\n${snippet}\n`;

export type ReplaceRequest =
  | { token: string | number; fullText: string }
  | { token: string | number; all: true; word: string; text: string }
  | { token: string | number; index: number; length: number; text: string };

/** The text after a replace request; a request that fits no form (an empty word, a range outside) changes nothing. */
export function applyReplace(text: string, req: ReplaceRequest): string {
  if ("fullText" in req && typeof req.fullText === "string") return req.fullText;
  if ("all" in req && req.all) return req.word ? text.split(req.word).join(req.text) : text;
  if ("index" in req) {
    const { index, length } = req;
    if (Number.isInteger(index) && Number.isInteger(length) && index >= 0 && length >= 0 && index + length <= text.length) {
      return text.slice(0, index) + req.text + text.slice(index + length);
    }
  }
  return text;
}

export interface DraftVersion {
  at: number;
  text: string;
}

/** The stored text under the key, or null when there is none (an empty text counts as one). */
export const readDraftText = (key: string): string | null => readText(defaultStorage(), DRAFT_TEXT_PREFIX + key);

export const writeDraftText = (key: string, text: string) => writeText(defaultStorage(), DRAFT_TEXT_PREFIX + key, text);

export function removeDraftText(key: string): void {
  try {
    defaultStorage()?.removeItem(DRAFT_TEXT_PREFIX + key);
  } catch {
    // the text stays; the next autosave overwrites it
  }
}

const isVersion = (v: unknown): v is DraftVersion => typeof v === "object" && v !== null && typeof (v as DraftVersion).text === "string";

/** Newest first, at most ten. */
export function readVersions(key: string): DraftVersion[] {
  const raw = readJson(defaultStorage(), DRAFT_VERSIONS_PREFIX + key);
  return Array.isArray(raw) ? raw.filter(isVersion).slice(0, DRAFT_VERSION_LIMIT) : [];
}

/** Keeps the text as the newest version unless the newest already holds it; returns the versions after. */
export function takeSnapshot(key: string, text: string, now = Date.now()): DraftVersion[] {
  const versions = readVersions(key);
  if (versions[0]?.text === text) return versions;
  const next = [{ at: now, text }, ...versions].slice(0, DRAFT_VERSION_LIMIT);
  writeJson(defaultStorage(), DRAFT_VERSIONS_PREFIX + key, next);
  return next;
}

/** A version's line in the history: white-space runs as one space, cut to 40 characters. */
export function versionPreview(text: string): string {
  const flat = [...text.replace(/\s+/g, " ")];
  return flat.length > 40 ? flat.slice(0, 40).join("") + "…" : flat.join("");
}

export const versionTime = (at: number) => new Date(at).toLocaleString("zh-CN", { hour12: false });

/** A polish run id: a random UUID where the browser has one, else "p_", the time and eight base-36 characters. */
export function newRunId(fallback: () => string): string {
  try {
    if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  } catch {
    // not a secure context
  }
  return fallback();
}
