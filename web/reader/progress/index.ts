// Reading progress, reading sessions, bookmarks and strip positions of the reader.
export { resolveProgressPage, buildProgressRecord, saveProgress, type ProgressInput, type ProgressRepo } from "./progress";
export { useReadingProgress, PROGRESS_SAVE_DELAY_MS, type ReadingProgressArgs } from "./useReadingProgress";
export { SessionClock, SESSION_TICK_MS, SESSION_CHUNK_SEC, SESSION_MIN_SEC } from "./sessions";
export { useReadingSessions, READING_TIME_REFRESH_MS } from "./useReadingSessions";
export { formatReadingTime, totalReadingSec } from "./readingTime";
export { bookmarkPage, bookmarkLabel, makeBookmark, uniqueBookmarkId, withBookmark, withoutBookmark } from "./bookmarks";
export { useBookmarks } from "./useBookmarks";
export { BookmarksPanel, bookmarkTime, type BookmarksPanelProps } from "./BookmarksPanel";
export { stripScrollKey, readStripOffset, writeStripOffset, STRIP_PREFIX } from "./stripOffsets";
export { clampPage } from "./anchor";
