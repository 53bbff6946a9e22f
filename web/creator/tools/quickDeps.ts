// The quick studio's services in the page: the shelf book's text, the cloud chat and breakdown task calls,
// the stored task ids, the copy tools and the real clock.
import { cloudChat, createAnalysisTask, getAnalysisTask, getAnalysisTaskResult, getRunChapters, streamAnalysisRun } from "../../ai/cloud";
import { loadBookFullText } from "../../ai/loaders";
import { repo } from "../../store";
import { pageQuickKit } from "./quickKit";
import type { QuickDeps } from "./quickRun";
import { xhsTaskStore } from "./taskStore";

export const pageQuickDeps: QuickDeps = {
  async loadText(bookId) {
    const book = repo.listBooks().find((b) => b.id === bookId);
    return book ? ((await loadBookFullText(book))?.text ?? "") : "";
  },
  chat: (system, user, options) => cloudChat(system, user, undefined, options),
  createTask: (request) => createAnalysisTask(request),
  getTask: (taskId) => getAnalysisTask(taskId),
  getResult: (taskId) => getAnalysisTaskResult(taskId),
  getRunChapters: (runId) => getRunChapters(runId),
  streamRun: (runId, onEvent) => streamAnalysisRun(runId, onEvent),
  tasks: xhsTaskStore(),
  kit: pageQuickKit,
  sleep: (ms) => new Promise<void>((ok) => setTimeout(ok, ms)),
  now: () => Date.now(),
};
