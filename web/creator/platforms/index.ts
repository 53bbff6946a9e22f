export { BRAND_TAG, withBrandTag } from "./brandTag";
export { normalizeCardSeed } from "./cardSeed";
export { cutAtSentenceEnd, cutUnits, normalizeCopy } from "./normalize";
export { quoteKey, resolvePoolQuote } from "./poolMatch";
export { buildLocalNoteBody, fallbackQuickCopy, normalizeQuickCopy } from "./quickCopy";
export { parseJsonArrayReply, parseJsonReply } from "./reply";
export { getPlatform, normalizeForPlatform, PLATFORMS } from "./table";
export type { CardSeed, Copy, CopyCard, CopyDigest, CopyFormat, CopyRequest, Platform, PlatformId, TopicBrief } from "./types";
