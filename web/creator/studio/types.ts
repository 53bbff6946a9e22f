// The shapes the studio uses of the other creator pieces, in one place.
export type { BookAssets, PoolQuote, Topic, TopicPool } from "../assets/types";
export type { Copy, CopyCard, CopyRequest, Platform, TopicBrief } from "../platforms";
export type { ComplianceReport, LexiconMatch as ComplianceMatch } from "../compliance";
export type { BreakdownChapter as ChapterText } from "../books";
export type { CreatorArticle } from "../workspace";
export type { ScheduleInput as PublishEntryInput } from "../publish";
