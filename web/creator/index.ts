// Creator tools: what the rest of the page uses of them so far.
export type {
  AssetCase,
  AssetConcept,
  AssetMethod,
  AssetPlatform,
  AssetQuote,
  AssetScene,
  BookAssets,
  PainCoverage,
  PoolQuote,
  QuoteLevel,
  QuoteScore,
  Topic,
  TopicPool,
  TopicType,
} from "./assets/types";
export * from "./compliance";
export * from "./platforms";
export * from "./books";
export * from "./prompts";
export * from "./drafts";
export * from "./workspace";
export * from "./bank";
export * from "./cards";
export * from "./digest";
export * from "./publish";
export * from "./lint";
export * from "./titles";
export * from "./studio";
export * from "./library";
export * from "./metrics";
export * from "./tools";
