export { bigramOverlap, contentBigrams, STOP_BIGRAMS } from "./bigrams";
export { buildSeriesBrief } from "./brief";
export { classifyBook } from "./classify";
export { BREAKDOWN_HEADINGS, breakdownChapters, chapterName, extractSection, type BreakdownChapter, type BreakdownHeading } from "./breakdown";
export {
  BOOK_CATEGORIES,
  buildCategoryPrompt,
  CATEGORY_SYSTEM,
  CATEGORY_TEXT_HEAD,
  categoryLabel,
  isBookCategory,
  parseCategory,
  SERIES_ANGLES,
  type BookCategory,
} from "./categories";
export { pickQuotes, QUOTE_POOL_LIMIT, quoteLevel } from "./quotes";
