// Discover: the bookstore (public catalogues and downloads), the share plaza, the reading statistics, the
// learning report and the cross-book comparison.
export { BookstoreView, defaultStoreServices, loadStore, openInNewTab, type BookstoreViewProps, type StoreServices } from "./store/BookstoreView";
export { BOOK_SOURCES, sourceById, searchAllSources } from "./store/sources";
export { downloadBookFile, fetchJsonWithTimeout } from "./store/net";
export { STORE_ENDPOINT_DEFAULTS, STORE_ENDPOINTS_KEY, storeEndpoints, setStoreEndpoints, type StoreEndpoints } from "./store/endpoints";
export type { BookSource, StoreBook, StorePage } from "./store/types";
export { PlazaView, type PlazaViewProps, type PlazaRepo } from "./plaza/PlazaView";
export { ShareComposer } from "./plaza/ShareComposer";
export { avatarColorFor, relativeTime } from "./plaza/cards";
export { StatsView, type StatsViewProps } from "./stats/StatsView";
export { dailyMinutes, noteStats, computeUsageOverview, STOP_WORDS } from "./stats/stats";
export { LearningReportView, CrossBookView, type LearningReportViewProps, type CrossBookViewProps } from "./studyViews";
