// The breakdown of one book: its text, its category, the cloud task (resumed when one is stored), the live
// chapters, the polling, and the material bank and topic pool made from the result, kept as the current
// analysis. It runs on its own: closing the studio does not stop it.
import type { CurrentAnalysis } from "../../ai/cache";
import { withRetry } from "../../ai/cloud";
import { breakdownChapters } from "../books";
import { applyRunEvent, liveFromRun, type LiveChapter } from "../live";
import { STUDIO_LIMITS, STUDIO_MSG } from "./messages";
import type { ChapterText, PoolQuote } from "./types";
import type { StudioBook, StudioServices } from "./services";
import type { TaskStore } from "./storage";

export interface TextIssue {
  reason: string;
  pages: number;
}

export interface DigestSink {
  note(text: string): void;
  report(message: string, percent: number): void;
  textIssue(issue: TextIssue | null): void;
  /** The live list: filled from the run, then again after each change made to it in place. */
  live(list: LiveChapter[]): void;
  category(id: string): void;
}

export interface DigestResult {
  chapters: ChapterText[];
  quotePool: PoolQuote[];
  category: string;
  brief: string;
  analysis: CurrentAnalysis;
  selected: string[];
  note: string;
}

export const textReasonMessage = (reason: string) => STUDIO_MSG.textReason[reason] ?? STUDIO_MSG.textReason.other;

async function guessCategory(s: StudioServices, book: StudioBook, text: string, sink: DigestSink): Promise<string> {
  sink.report(STUDIO_MSG.classifying, 5);
  return (await s.classifyBook(book.title, text)) || "general";
}

/** The task to resume: the stored one when the cloud still runs or finished it; else none (and forgotten). */
async function resumable(s: StudioServices, tasks: TaskStore, bookId: string, rebuild: boolean, sink: DigestSink): Promise<{ taskId: string; runId: string } | null> {
  if (rebuild) {
    tasks.set(bookId, "");
    return null;
  }
  const taskId = tasks.get(bookId);
  if (!taskId) return null;
  sink.note(STUDIO_MSG.resuming);
  try {
    const status = await withRetry(() => s.getAnalysisTask(taskId), STUDIO_LIMITS.resumeAttempts, s.sleep);
    if (status.status === "running" || status.status === "done") return { taskId, runId: status.runId };
  } catch {
    // a new task below
  }
  tasks.set(bookId, "");
  return null;
}

async function followRun(s: StudioServices, runId: string, sink: DigestSink): Promise<void> {
  let list: LiveChapter[] = [];
  try {
    list = liveFromRun(await s.getRunChapters(runId));
    sink.live(list);
  } catch {
    // the polling alone decides the outcome
  }
  s.streamAnalysisRun(runId, (event) => {
    if (applyRunEvent(list, event, true)) sink.live(list);
  }).catch(() => undefined);
}

async function poll(s: StudioServices, tasks: TaskStore, bookId: string, taskId: string, skipFirstWait: boolean, sink: DigestSink): Promise<void> {
  const started = s.now();
  let skip = skipFirstWait;
  for (;;) {
    if (!skip) await s.sleep(STUDIO_LIMITS.pollMs);
    skip = false;
    let status;
    try {
      status = await withRetry(() => s.getAnalysisTask(taskId), STUDIO_LIMITS.retryAttempts, s.sleep);
    } catch {
      throw new Error(STUDIO_MSG.disconnected);
    }
    const elapsed = s.now() - started;
    const percent = status.total > 0 ? Math.round((status.done / status.total) * 90) : 10;
    let line = STUDIO_MSG.polling(status.done, status.total);
    if (elapsed > STUDIO_LIMITS.longRunMs) line += STUDIO_MSG.pollingLong(Math.floor(elapsed / 60_000));
    sink.report(line, percent);
    if (status.status === "running") {
      if (elapsed > STUDIO_LIMITS.giveUpMs) throw new Error(STUDIO_MSG.tooLong);
      continue;
    }
    if (status.status === "failed") {
      tasks.set(bookId, "");
      throw new Error(status.error || STUDIO_MSG.failed);
    }
    if (status.status === "cancelled") {
      tasks.set(bookId, "");
      throw new Error(STUDIO_MSG.cancelled);
    }
    return;
  }
}

/** Breaks the book down; fails with a one-line message (the stored task stays where it can be resumed). */
export async function digestBook(s: StudioServices, tasks: TaskStore, book: StudioBook, rebuild: boolean, scope: number, sink: DigestSink): Promise<DigestResult> {
  const loaded = await s.loadBookText(book);
  const text = loaded.full?.text ?? "";
  if (!text.trim()) {
    sink.textIssue({ reason: loaded.reason, pages: loaded.pages });
    throw new Error(textReasonMessage(loaded.reason));
  }
  sink.textIssue(null);

  const category = await guessCategory(s, book, text, sink);
  sink.category(category);

  let task = await resumable(s, tasks, book.id, rebuild, sink);
  const resumed = task !== null;
  if (!task) {
    sink.report(STUDIO_MSG.creating(s.categoryLabel(category)), 8);
    const made = await s.createAnalysisTask({ bookId: book.id, title: book.title, text, category, rebuild, maxChapters: scope });
    task = { taskId: made.taskId, runId: made.runId };
    tasks.set(book.id, made.taskId);
  }
  if (task.runId) await followRun(s, task.runId, sink);

  const { taskId } = task;
  await poll(s, tasks, book.id, taskId, resumed, sink);

  const result = await withRetry(() => s.getAnalysisTaskResult(taskId), STUDIO_LIMITS.retryAttempts, s.sleep);
  tasks.set(book.id, "");
  const chapters: ChapterText[] = breakdownChapters(result.chapters);
  const quotePool = s.pickQuotes(chapters, STUDIO_LIMITS.quotePool);
  sink.report(STUDIO_MSG.sorting, 93);
  const served = s.normalizeAssets(result.assets, chapters.length, category);
  const assets = served ?? s.buildAssets(chapters, category);
  const doubts = s.extractDoubts(chapters, STUDIO_LIMITS.doubts);
  let pool = s.buildTopicPool(assets, doubts, book.title);
  const brief = s.buildSeriesBrief(chapters);
  sink.report(STUDIO_MSG.titling, 97);
  pool = (await Promise.resolve()
    .then(() => s.retitleTopics(pool, book.title, category, quotePool, brief))
    .catch(() => null)) ?? pool;
  const selected = pool.items.slice(0, STUDIO_LIMITS.firstTopics).map((t) => t.id);

  const source = served ? "server" : "local";
  const analysis = s.setCurrentAnalysis({
    bookId: book.id,
    bookTitle: book.title,
    category,
    at: s.now(),
    chapterCount: chapters.length,
    brief,
    quotes: quotePool,
    assets,
    pool,
    doubts,
    source,
  });
  void s.pushAnalysisToCloud(book.id).catch(() => false);
  let note = STUDIO_MSG.done(source === "server" ? STUDIO_MSG.sourceServer : STUDIO_MSG.sourceLocal, chapters.length);
  if (!analysis.persisted) note += STUDIO_MSG.notStored;
  sink.report(STUDIO_MSG.doneReport(pool.items.length), 100);
  return { chapters, quotePool, category, brief, analysis, selected, note };
}
