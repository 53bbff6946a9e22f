export { cloudAnalyze, createAnalysisTask } from "./analyze";
export { fetchBookAssets, putBookAssets, type BookAssetsRecord } from "./assets";
export { cloudChat, cloudPolish, newPolishRunId, type ChatOptions, type PolishMode } from "./chat";
export { analysisKey } from "./idempotency";
export { CLOUD_LIMITS, CLOUD_MSG } from "./messages";
export { getRunChapters, streamAnalysisRun } from "./runStream";
export { RETRY_ATTEMPTS, RETRY_PAUSE_MS, withRetry } from "./retry";
export { cancelAnalysisTask, getAnalysisTask, getAnalysisTaskResult, runAnalysisTask } from "./tasks";
export type { AnalysisRequest, AnalysisRun, AnalysisTask, AnalysisTaskResult, AnalysisTaskStatus, RunChapter, RunEvent } from "./types";
