// The creator profile: one persona record with an on/off switch, whose prompt block goes into every copy the
// creator studio writes while it is on.
import { defaultStorage, readJson, writeJson } from "../../store/localKeys";
import type { PersonaFields, PersonaPreset } from "./presets";

export interface CreatorProfile extends PersonaFields {
  /** Whether the persona block is injected. */
  enabled: boolean;
  /** Id of the preset last applied. */
  preset: string;
  /** A fixed closing signature. */
  signature: string;
}

export const CREATOR_PROFILE_KEY = "qm.creator.profile";

export const CREATOR_PROFILE_DEFAULTS: CreatorProfile = {
  enabled: false,
  preset: "",
  positioning: "",
  audience: "",
  tone: "",
  emojis: "",
  catchphrases: "",
  avoid: "",
  signature: "",
};

/** The stored object over the defaults (a field of the wrong kind keeps its default); an unreadable value reads as the defaults. */
export function loadCreatorProfile(): CreatorProfile {
  const stored = readJson(defaultStorage(), CREATOR_PROFILE_KEY);
  const out = { ...CREATOR_PROFILE_DEFAULTS };
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return out;
  const record = stored as Record<string, unknown>;
  for (const key of Object.keys(out) as (keyof CreatorProfile)[])
    if (typeof record[key] === typeof out[key]) (out as Record<string, unknown>)[key] = record[key];
  return out;
}

export function saveCreatorProfile(profile: CreatorProfile): void {
  writeJson(defaultStorage(), CREATOR_PROFILE_KEY, profile);
}

/** The preset's persona, switched on (the signature is not part of a preset). */
export function profileFromPreset(preset: PersonaPreset): Omit<CreatorProfile, "signature"> {
  const { positioning, audience, tone, emojis, catchphrases, avoid } = preset;
  return { preset: preset.id, enabled: true, positioning, audience, tone, emojis, catchphrases, avoid };
}

const HEADER = "【作者人设（务必贴合，让文案像这个博主本人发的，而非通用 AI 稿）】";
const CLOSING = '· 人设是为了让稿子有"人味"，不是让你编造书中没有的内容；事实仍只取自【全书要点】与【金句池】。';

const str = (v: unknown): string => (typeof v === "string" ? v.trim() : "");
const pieces = (v: unknown): string[] => str(v).split(/[\s,，、;；]+/).filter(Boolean);

export function creatorProfilePrompt(profile: CreatorProfile): string {
  if (!profile.enabled) return "";
  const lines = [HEADER];
  const line = (label: string, value: string, tail = "") => value && lines.push(label + value + tail);
  line("· 定位/赛道：", str(profile.positioning));
  line("· 目标读者：", str(profile.audience));
  line("· 语气调性：", str(profile.tone));
  line("· 常用 emoji：", pieces(profile.emojis).join(" "), "（自然点缀，不要堆砌）");
  line("· 口头禅（自然融入正文，不要硬塞、不要每篇都出现）：", pieces(profile.catchphrases).join(" / "));
  line("· 避免用词（文中不要出现这些词，用更自然、贴合本风格的口语替代）：", pieces(profile.avoid).join(" / "));
  line("· 结尾固定署名/话术：", str(profile.signature));
  if (lines.length === 1) return "";
  lines.push(CLOSING);
  return lines.join("\n");
}
