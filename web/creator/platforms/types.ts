// The records a generated post travels in: the request a copy prompt is built from, the platform rows
// that every creator screen shares, and the normalised copy that comes back from the model.
import type { BookCategory } from "../books/categories";
import type { PoolQuote } from "../assets/types";

export type PlatformId = "xiaohongshu" | "wechat" | "zhihu" | "weibo" | "douyin" | "toutiao" | "jianshu" | "douban";

/** Picture-and-text note, Markdown long text, short text, spoken video script. */
export type CopyFormat = "note" | "article" | "micro" | "script";

/** The topic being written; empty strings where a field is missing. */
export interface TopicBrief {
  angle: string;
  title: string;
  concept: string;
  quote: string;
  method: string;
  forWhom: string;
}

/** What every copy prompt builder is given. */
export interface CopyRequest {
  /** Without book-title marks. */
  bookTitle: string;
  topic: TopicBrief;
  /** The book's quote pool. */
  quotes: PoolQuote[];
  /** The series brief of the book's chapters. */
  brief: string;
  category: BookCategory;
  /** 1-based position of this post in its series. */
  index: number;
  total: number;
  persona: string;
  style: string;
  styleProfile: string;
  /** One counter-intuitive line from a chapter's 值得质疑 section. */
  doubt?: string;
  /** Set by the platform row for the article and micro builders. */
  id?: string;
  bodyMax?: number;
}

export interface CopyCard {
  headline: string;
  /** An exact pool sentence. */
  quote: string;
  note: string;
}

export interface CopyDigest {
  /** An exact pool sentence. */
  quote: string;
  note: string;
}

/** Material for image cards; lengths in code points. */
export interface CardSeed {
  pain: { scene: string; turn: string; chapter: string };
  concept: { term: string; plain: string; evidence: string; chapter: string };
  method: { steps: string[]; scope: string; chapter: string };
  quote: string;
  chapter: string;
}

/** A normalised post. */
export interface Copy {
  /** Empty for platforms without titles. */
  title: string;
  body: string;
  /** Without "#". */
  tags: string[];
  /** The pool sentences the copy uses. */
  quotes: string[];
  cards?: CopyCard[];
  digest?: CopyDigest;
  cardSeed?: CardSeed;
}

export interface Platform {
  id: PlatformId;
  name: string;
  iconName: string;
  /** Hex colour. */
  accent: string;
  format: CopyFormat;
  /** 0: the platform's posts have no title. */
  titleMax: number;
  bodyMax: number;
  /** Tooltip of the platform tab. */
  hint: string;
  /** Posts carry images made by the studio. */
  card: boolean;
  defaultTags: string[];
  buildCopyPrompt(req: CopyRequest): string;
  /** `reply` is the parsed model reply (anything; null reads as an empty object). */
  normalize(reply: unknown, bookTitle: string, pool: PoolQuote[]): Copy;
}
