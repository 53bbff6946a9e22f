// The shapes the studio needs of the creator pieces that are being written beside it (platforms and copies,
// prompts, quotes and categories, the material bank and topic pool, checks, card materials, argument
// images, the publish log, the workspace state and the article store). Each goes away for the real import
// once that piece is in the tree; until then its calls answer with `missing`.
import type { BookAssets, PoolQuote, Topic, TopicPool } from "../assets/types";

export type PlatformId = string;

export interface Platform {
  id: PlatformId;
  name: string;
  iconName: string;
  accent: string;
  format: "note" | "article" | "micro" | "script";
  titleMax: number;
  bodyMax: number;
  hint: string;
  card: boolean;
  buildCopyPrompt(request: CopyRequest): string;
  normalize(reply: unknown, bookTitle: string, pool: PoolQuote[]): Copy;
}

export interface TopicBrief {
  angle: string;
  title: string;
  concept: string;
  quote: string;
  method: string;
  forWhom: string;
}

export interface CopyRequest {
  bookTitle: string;
  topic: TopicBrief;
  quotes: PoolQuote[];
  brief: string;
  category: string;
  index: number;
  total: number;
  persona?: string;
  style?: string;
  styleProfile?: string;
  doubt?: string;
}

export interface CopyCard {
  headline: string;
  quote: string;
  note: string;
}

export interface Copy {
  title: string;
  body: string;
  tags: string[];
  quotes: string[];
  cards?: CopyCard[];
  digest?: { quote: string; note: string };
  cardSeed?: unknown;
}

export interface ComplianceMatch {
  word: string;
  [key: string]: unknown;
}

export interface ComplianceRule {
  label: string;
  status: "pass" | "warn" | "fail" | string;
  detail: string;
}

export interface ComplianceReport {
  grade: string;
  rules: ComplianceRule[];
  matches: ComplianceMatch[];
}

export interface ChapterText {
  idx: number;
  title: string;
  content: string;
}

export interface TopicStrategy {
  id: string;
  label: string;
  weights: Partial<Record<string, number>>;
}

export interface PublishEntryInput {
  platform: string;
  title: string;
  bookId?: string;
  bookTitle?: string;
  topicType?: string;
  hasImages?: boolean;
  date?: number;
}

export interface CreatorArticle {
  id: string;
  bookId: string;
  bookTitle: string;
  platform: string;
  platformName: string;
  title: string;
  body: string;
  tags: string[];
  hasImages: boolean;
  createdAt: number;
  updatedAt: number;
}

export type { BookAssets, PoolQuote, Topic, TopicPool };

/** The failure of a call into a piece that is not in the tree yet. */
export function missing(what: string): never {
  throw new Error(`${what} 还没有接入`);
}
