// The page's own services for the batch queue: the book text loader, the cloud service's analysis tasks and
// the real clock.
import { cancelAnalysisTask, createAnalysisTask, getAnalysisTask, getAnalysisTaskResult } from "../../cloud";
import { loadBookFullText } from "../../loaders";
import type { BatchDeps } from "./queue";

export const defaultBatchDeps: BatchDeps = {
  loadText: (book) => loadBookFullText(book),
  createTask: (request) => createAnalysisTask(request),
  getTask: (taskId) => getAnalysisTask(taskId),
  getResult: (taskId) => getAnalysisTaskResult(taskId),
  cancelTask: (taskId) => cancelAnalysisTask(taskId),
  sleep: (ms) => new Promise<void>((ok) => setTimeout(ok, ms)),
  now: () => Date.now(),
};
