// Review cards: scheduling, the review queue and statistics, making and merging cards, the card files.
export { scheduleReview, dueQueue, reviewStats, weakestCards, type ReviewStats, type WeakCard } from "./schedule";
export { mergeCards, cardSeedsFromAssets, type CardSeed, type CardAssets, type MergeResult } from "./make";
export { buildAnkiFiles, buildObsidianCards, buildCardsMarkdown, buildCardsJson, parseCardsJson, type CardFile } from "./files";
export { ReviewPanel, type ReviewPanelProps } from "./ReviewPanel";
