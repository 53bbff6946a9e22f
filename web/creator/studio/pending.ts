// The shapes the studio uses of the creator pieces: the real ones where they are in the tree; the material
// bank, card materials, argument images and publish log are written beside the studio, and until they are
// here their calls answer with `missing`.
import type { BookAssets, PoolQuote, Topic, TopicPool } from "../assets/types";

export type { Copy, CopyCard, CopyRequest, Platform, TopicBrief } from "../platforms";
export type { ComplianceReport } from "../compliance";
export type { LexiconMatch as ComplianceMatch } from "../compliance";
export type { BreakdownChapter as ChapterText } from "../books";
export type { CreatorArticle } from "../workspace";

export interface PublishEntryInput {
  platform: string;
  title: string;
  bookId?: string;
  bookTitle?: string;
  topicType?: string;
  hasImages?: boolean;
  date?: number;
}

export type { BookAssets, PoolQuote, Topic, TopicPool };

/** The failure of a call into a piece that is not in the tree yet. */
export function missing(what: string): never {
  throw new Error(`${what} 还没有接入`);
}
