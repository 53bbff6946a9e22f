// The material bank and topic pool: a book breakdown or the cloud's ready material made a `BookAssets`,
// quotes scored, doubts read, topics made, titled, re-titled and ordered.
export { buildAssets } from "./buildAssets";
export { normalizeAssets } from "./normalizeAssets";
export { localQuoteScore, modelQuoteScore, SCORE_WORDS } from "./score";
export { painCoverage } from "./coverage";
export { extractDoubts } from "./doubts";
export { dedupeKey, cleanSectionLine } from "./text";
export { buildTopicPool, countTopics, topicToBrief, TOPIC_TYPES } from "./topicPool";
export { cleanTopicTitle, topicTitle, topicDisplayTitle, fitTitle, cleanPostTitle } from "./titles";
export { TOPIC_STRATEGIES, orderTopics, type TopicStrategy, type TopicStrategyId } from "./strategies";
export { isCritiqueBody } from "./critique";
export { retitleTopics, isConceptNounTitle } from "./retitle";
