export { applyRunEvent, LIVE_MARK, LIVE_REFRESH_MS, LIVE_TAIL_CHARS, liveDone, liveFromRun, liveRefresher, type LiveChapter } from "./liveChapters";
export { LiveTail } from "./LiveTail";
