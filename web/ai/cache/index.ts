// The book analysis cache: one analysis per book in local storage with its cloud copy, the current analysis
// of the creator studio, and the way from the study panels to the creator.
export {
  ANALYSIS_CACHE,
  ANALYSIS_SOURCE_LABELS,
  type AnalysisSource,
  type BookAnalysis,
  type CacheIndexEntry,
  type CachedAnalysisEntry,
  type CurrentAnalysis,
} from "./types";
export {
  allCachedAnalyses,
  getBookAnalysis,
  getBookAssets,
  isAnalysisCurrentVersion,
  isAnalysisFresh,
  listCachedAnalyses,
  removeBookAnalysis,
  saveBookAnalysis,
} from "./store";
export { buildThemeBookList, searchCachedQuotes, type QuoteHit } from "./search";
export { clearCurrentAnalysis, getCurrentAnalysis, onAnalysisChanged, setCurrentAnalysis, showCachedAnalysis } from "./current";
export { pullAnalysisFromCloud, pushAnalysisToCloud } from "./cloudCopy";
export { useAnalysisVersion } from "./useAnalysisVersion";
export { openCreatorForBook, registerDockOpener, type DockOpener } from "./opener";
