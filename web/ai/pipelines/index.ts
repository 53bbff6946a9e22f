// Knowledge pipelines (one-page summary, knowledge framework, review cards), the AI mind map, and the
// helpers they share.
export type { BookFullTextWithTitle, CardDraft, FrameworkConcept, KnowledgeFramework, OnePageSummary, OutlineNode, PipelineProgress } from "./types";
export { bookTitleOf } from "./bookTitle";
export { runPool, sampleEvenly } from "./pool";
export { dedupeBy, normaliseConcepts, normaliseOutline, pickField } from "./fields";
export * from "./mindmap";
export { buildOnePageSummary } from "./summary";
export { buildKnowledgeFramework, countOutlineNodes } from "./framework";
export { generateReviewCards } from "./cards";
export { KNOWLEDGE_MESSAGES } from "./prompts";
export * from "./deep";
