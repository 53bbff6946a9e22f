// Book text loaders: a shelf book's text or blocks without the reader. Callers may load this on demand.
export {
  loadBookText,
  loadBookFullText,
  loadManyFullText,
  loadBookBlocks,
  DEFAULT_TEXT_LIMIT,
  type BookTextReason,
  type BookTextResult,
  type ManyTextsResult,
  type BookBlocksResult,
} from "./bookText";
