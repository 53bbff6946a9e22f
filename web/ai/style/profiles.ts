// Writing-style profiles: a few named styles kept in local storage, one of them active, and the short prompt
// block of the active one that the AI tools add to their requests.
import { defaultStorage, readJson, writeJson } from "../../store/localKeys";

export interface StyleProfile {
  id: string;
  /** The style's name. */
  name: string;
  /** Content positioning. */
  niche: string;
  /** Target readers. */
  audience: string;
  tone: string;
  /** Emoji the user likes. */
  emojis: string;
  /** Stock phrases. */
  catchphrases: string;
  /** Expressions to avoid. */
  avoid: string;
}

export const STYLE_KEYS = { profiles: "qm.style.profiles", active: "qm.style.active" } as const;

export const STYLE_LIMITS = { profiles: 20, promptChars: 600 } as const;

const NEW_NAME = "我的风格";
const UNNAMED = "未命名风格";
const TEXT_FIELDS = ["name", "niche", "audience", "tone", "emojis", "catchphrases", "avoid"] as const;

function randomBase36(n: number): string {
  let out = "";
  while (out.length < n) out += Math.floor(Math.random() * 36).toString(36);
  return out;
}

const text = (v: unknown): string => (typeof v === "string" ? v.trim() : "");

/** The profile with every text field trimmed and an empty name replaced. */
function tidy(p: Partial<Record<keyof StyleProfile, unknown>>, id: string): StyleProfile {
  const out = { id } as StyleProfile;
  for (const f of TEXT_FIELDS) out[f] = text(p[f]);
  if (!out.name) out.name = UNNAMED;
  return out;
}

export function listStyleProfiles(): StyleProfile[] {
  const raw = readJson(defaultStorage(), STYLE_KEYS.profiles);
  if (!Array.isArray(raw)) return [];
  return raw
    .filter((e): e is Record<string, unknown> => typeof e === "object" && e !== null && !Array.isArray(e))
    .map((e) => tidy(e, typeof e.id === "string" && e.id ? e.id : `st_${randomBase36(8)}`));
}

function storeList(list: StyleProfile[]): StyleProfile[] {
  const kept = list.slice(0, STYLE_LIMITS.profiles);
  writeJson(defaultStorage(), STYLE_KEYS.profiles, kept);
  return kept;
}

export function getStyleProfile(id: string): StyleProfile | null {
  return listStyleProfiles().find((p) => p.id === id) ?? null;
}

export function getActiveStyleId(): string {
  try {
    return defaultStorage()?.getItem(STYLE_KEYS.active) ?? "";
  } catch {
    return "";
  }
}

export function setActiveStyleId(id: string): void {
  try {
    const storage = defaultStorage();
    if (id) storage?.setItem(STYLE_KEYS.active, id);
    else storage?.removeItem(STYLE_KEYS.active);
  } catch {
    // the choice is lost with the storage
  }
}

export function getActiveStyleProfile(): StyleProfile | null {
  const id = getActiveStyleId();
  return id ? getStyleProfile(id) : null;
}

/** A fresh, unsaved profile. */
const newId = () => `st_${Date.now()}_${randomBase36(6)}`;

export function newStyleProfile(): StyleProfile {
  return { id: newId(), name: NEW_NAME, niche: "", audience: "", tone: "", emojis: "", catchphrases: "", avoid: "" };
}

/** Saves the profile in place of the one with its id, or first; returns the stored list. */
export function saveStyleProfile(profile: StyleProfile): StyleProfile[] {
  const p = tidy(profile, text(profile.id) || newId());
  const list = listStyleProfiles();
  const at = list.findIndex((e) => e.id === p.id);
  if (at >= 0) list[at] = p;
  else list.unshift(p);
  return storeList(list);
}

/** Removes the profile (and the active choice when it was the active one); returns the stored list. */
export function deleteStyleProfile(id: string): StyleProfile[] {
  const list = storeList(listStyleProfiles().filter((p) => p.id !== id));
  if (getActiveStyleId() === id) setActiveStyleId("");
  return list;
}

export function stylePromptBlock(profile: StyleProfile): string {
  const lines: [string, string][] = [
    ["内容定位：", profile.niche],
    ["目标读者：", profile.audience],
    ["语气：", profile.tone],
    ["可少量使用 emoji：", profile.emojis],
    ["常用表达：", profile.catchphrases],
    ["避免使用：", profile.avoid],
  ];
  return lines
    .map(([k, v]) => [k, text(v)])
    .filter(([, v]) => v)
    .map(([k, v]) => k + v)
    .join("；")
    .slice(0, STYLE_LIMITS.promptChars);
}

/** The prompt block of the active profile; empty when none is active. */
export function styleProfilePrompt(): string {
  const p = getActiveStyleProfile();
  return p ? stylePromptBlock(p) : "";
}
