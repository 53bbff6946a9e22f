// The shapes of a book's material bank, its topic pool and its quote pool: what a chapter breakdown is
// turned into, what the studio writes posts from, and what the book analysis cache stores.

/** A quote candidate picked from the chapters. */
export interface PoolQuote {
  text: string;
  /** The chapter's title, or "第 N 章". */
  chapter: string;
  /** 1-based. */
  chapterNo: number;
  /** Copied from the book, not a paraphrase. */
  verbatim: boolean;
  /** Set on quotes of the material bank. */
  score?: { total: number };
}

export type QuoteLevel = "神句" | "优质" | "可用" | "普通";

export interface QuoteScore {
  /** 0–3 each. */
  visual: number;
  emotion: number;
  insight: number;
  action: number;
  /** 0–12. */
  total: number;
  level: QuoteLevel;
  /** Model scores only, at most 40 characters. */
  reason?: string;
  scoredBy: "local" | "model";
}

export type AssetPlatform = "xhs" | "douyin" | "both";

export interface AssetConcept {
  term: string;
  /** Plain-language explanation. */
  plain: string;
  evidence: string;
  chapter: string;
}

export interface AssetMethod {
  action: string;
  steps: string[];
  scope: string;
  chapter: string;
}

export interface AssetQuote {
  text: string;
  chapter: string;
  verbatim: boolean;
  score: QuoteScore;
}

/** A reader's pain scene and the turn of thought the book offers. */
export interface AssetScene {
  text: string;
  turn: string;
  chapter: string;
  platform: AssetPlatform;
}

export interface AssetCase {
  summary: string;
  type: string;
  hookAt: "开头" | "正文" | "结尾";
  /** Absent on cases built locally. */
  chapter?: string;
}

export interface PainCoverage {
  totalScenes: number;
  chaptersWithPain: number;
  chapterCount: number;
  /** chaptersWithPain / chapterCount; 0 without chapters. */
  coverage: number;
  /** Most scenes first. */
  byChapter: { chapter: string; count: number }[];
}

/** A book's material bank. */
export interface BookAssets {
  /** The book's field and one-line thesis. */
  coordinate: { domain: string; thesis: string };
  concepts: AssetConcept[];
  methods: AssetMethod[];
  quotes: AssetQuote[];
  scenes: AssetScene[];
  cases: AssetCase[];
  painCoverage: PainCoverage;
  counts: { concepts: number; methods: number; quotes: number; scenes: number; cases: number };
}

/** The seven kinds of topic the pool makes. */
export type TopicType = "认知反转" | "金句共鸣" | "方法清单" | "概念解释" | "痛点解决" | "读书复盘" | "口播视频";

/** One item of the topic pool. */
export interface Topic {
  /** "t1", "t2", … in creation order. */
  id: string;
  type: TopicType;
  /** The type at creation. */
  angle: TopicType;
  platform: AssetPlatform;
  title: string;
  hook: string;
  concept: string;
  quote: string;
  method: string;
  forWhom: string;
  corePoint: string;
  cta: string;
}

export interface TopicPool {
  items: Topic[];
  /** At least 8 items. */
  rich: boolean;
  /** Items per type, every type present. */
  counts: Record<TopicType, number>;
}
