// The working state of one mounted studio, and the pure reads over it (the shown copy, its address).
import type { CurrentAnalysis } from "../../ai/cache";
import type { TextIssue } from "./digest";
import type { LiveChapter } from "../live";
import type { ChapterText, Copy, PoolQuote } from "./types";
import type { StudioBook } from "./services";
import type { CopyEdit } from "./storage";

export type Phase = "idle" | "digesting" | "review" | "copying" | "done";
export type StudioView = "studio" | "calendar" | "assets";

export interface FlowFlags {
  exported: boolean;
  art: boolean;
  saved: boolean;
}

export interface StudioState {
  books: StudioBook[];
  bookId: string;
  phase: Phase;
  note: string;
  error: string;
  chapters: ChapterText[];
  quotePool: PoolQuote[];
  category: string;
  brief: string;
  analysis: CurrentAnalysis | null;
  live: LiveChapter[];
  elapsed: number;
  hasTask: boolean;
  textIssue: TextIssue | null;
  selected: string[];
  strategy: string;
  retitling: boolean;
  copies: Record<string, Copy[]>;
  platform: string;
  index: number;
  edits: Record<string, CopyEdit>;
  copyTopics: Record<string, string[]>;
  copyTopicIds: Record<string, string[]>;
  flags: FlowFlags;
  platformChosen: boolean;
  batchPlatforms: string[];
  batchOpen: boolean;
  batchNote: string;
}

export const initialState = (): StudioState => ({
  books: [],
  bookId: "",
  phase: "idle",
  note: "",
  error: "",
  chapters: [],
  quotePool: [],
  category: "general",
  brief: "",
  analysis: null,
  live: [],
  elapsed: 0,
  hasTask: false,
  textIssue: null,
  selected: [],
  strategy: "balance",
  retitling: false,
  copies: {},
  platform: "xiaohongshu",
  index: 0,
  edits: {},
  copyTopics: {},
  copyTopicIds: {},
  flags: { exported: false, art: false, saved: false },
  platformChosen: false,
  batchPlatforms: ["xiaohongshu", "wechat", "zhihu"],
  batchOpen: false,
  batchNote: "",
});

/** The emptied book-bound part of the state: what a change of book or a new breakdown clears. */
export const clearedWork = (): Partial<StudioState> => ({
  analysis: null,
  selected: [],
  textIssue: null,
  copies: {},
  quotePool: [],
  chapters: [],
  error: "",
  note: "",
  brief: "",
  copyTopics: {},
  copyTopicIds: {},
  edits: {},
  index: 0,
});

export const isBusy = (s: Pick<StudioState, "phase">) => s.phase === "digesting" || s.phase === "copying";

export const editKey = (platform: string, index: number) => `${platform}:${index}`;

export interface ShownCopy extends CopyEdit {
  quotes: string[];
  copy: Copy;
  edited: boolean;
}

/** The copy on the sheet: the edit's fields over the generated copy's; null without one. */
export function shownCopy(s: Pick<StudioState, "copies" | "platform" | "index" | "edits">, withBrandTag: (tags: string[]) => string[]): ShownCopy | null {
  const copy = s.copies[s.platform]?.[s.index];
  if (!copy) return null;
  const edit = s.edits[editKey(s.platform, s.index)];
  const base = edit ?? copy;
  return { title: base.title, body: base.body, tags: withBrandTag(base.tags), quotes: copy.quotes, copy, edited: !!edit };
}

export const currentBook = (s: Pick<StudioState, "books" | "bookId">) => s.books.find((b) => b.id === s.bookId) ?? null;
