// The Obsidian export's choices, kept in local storage under qm.export.obsidian and merged over the defaults.
import { loadStoredOptions, saveStoredOptions } from "../storedOptions";

export interface ObsidianOptions {
  bookIndexPages: boolean;
  oneFilePerNote: boolean;
  chapterLinks: boolean;
  noteTemplate: string;
  extraFrontmatter: string;
}

export const OBSIDIAN_OPTIONS_KEY = "qm.export.obsidian";

export const DEFAULT_NOTE_TEMPLATE = [
  "> [!quote] 划线",
  "> {{quote}}",
  "",
  "{{note}}",
  "",
  "<!-- 书名：{{book}} | 位置：{{location}} | 时间：{{date}} | 标签：{{tags}} -->",
].join("\n");

export const DEFAULT_OBSIDIAN_OPTIONS: Readonly<ObsidianOptions> = Object.freeze({
  bookIndexPages: true,
  oneFilePerNote: false,
  chapterLinks: true,
  noteTemplate: DEFAULT_NOTE_TEMPLATE,
  extraFrontmatter: "",
});

/** A stored value read field by field: a field of the wrong type keeps its default. */
export function normalizeObsidianOptions(value: unknown): ObsidianOptions {
  const v = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const d = DEFAULT_OBSIDIAN_OPTIONS;
  const flag = (k: "bookIndexPages" | "oneFilePerNote" | "chapterLinks") => (typeof v[k] === "boolean" ? (v[k] as boolean) : d[k]);
  const text = (k: "noteTemplate" | "extraFrontmatter") => (typeof v[k] === "string" ? (v[k] as string) : d[k]);
  return {
    bookIndexPages: flag("bookIndexPages"),
    oneFilePerNote: flag("oneFilePerNote"),
    chapterLinks: flag("chapterLinks"),
    noteTemplate: text("noteTemplate"),
    extraFrontmatter: text("extraFrontmatter"),
  };
}

export function loadObsidianOptions(storage: Pick<Storage, "getItem"> | undefined = globalThis.localStorage): ObsidianOptions {
  return loadStoredOptions(OBSIDIAN_OPTIONS_KEY, normalizeObsidianOptions, storage);
}

export function saveObsidianOptions(options: ObsidianOptions, storage: Pick<Storage, "setItem"> | undefined = globalThis.localStorage): void {
  saveStoredOptions(OBSIDIAN_OPTIONS_KEY, options, normalizeObsidianOptions, storage);
}
