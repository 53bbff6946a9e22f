// The batch analysis queue: the ticked books worked through two at a time by the cloud service's background
// analysis tasks, each book with up to three attempts, polled until its chapters are ready. Every failure
// stays with its book.
import type { BookMeta } from "../../../store/records";

export type BatchStatus = "queued" | "loading" | "running" | "done" | "failed" | "cancelled";

export const BATCH_STATUS_LABELS: Record<BatchStatus, string> = {
  queued: "排队中",
  loading: "读取正文…",
  running: "拆解中",
  done: "完成",
  failed: "失败",
  cancelled: "已取消",
};

export const BATCH_LIMITS = {
  parallel: 2,
  /** Attempts after the first. */
  retries: 2,
  pollMs: 2_500,
  taskMs: 600_000,
  retryPauseMs: 1_500,
} as const;

export const BATCH_MSG = {
  missing: "书籍不存在（可能已删除）",
  noText: "无法提取正文（扫描版 PDF 或格式不支持）",
  timeout: "超时（10 分钟）",
  failed: "拆解失败",
  retry: (attempt: number, message: string) => `第 ${attempt + 1} 次失败：${message}，正在重试…`,
} as const;

export interface BatchChapter {
  idx: number;
  title: string;
  content: string;
}

export interface QueueItem {
  bookId: string;
  title: string;
  status: BatchStatus;
  /** Chapters finished. */
  done: number;
  /** Chapters planned. */
  total: number;
  error: string;
  /** Attempts that failed so far. */
  retries: number;
  taskId?: string;
  chapters?: BatchChapter[];
}

/** What the queue needs of the book loaders, the cloud service and the clock. */
export interface BatchDeps {
  loadText(book: BookMeta): Promise<{ text: string } | null>;
  createTask(request: { bookId: string; title: string; text: string; category: string }): Promise<{ taskId: string; total: number }>;
  getTask(taskId: string): Promise<{ status: string; done?: number; total?: number; error?: string }>;
  getResult(taskId: string): Promise<{ chapters?: BatchChapter[] }>;
  cancelTask(taskId: string): Promise<unknown>;
  sleep(ms: number): Promise<void>;
  now(): number;
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e)) || BATCH_MSG.failed;
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export interface BatchRun {
  /** Resolves when every worker has finished. */
  finished: Promise<void>;
  /** Stops the batch: running tasks are cancelled, books not yet started are never taken. */
  cancel(): void;
}

/**
 * Starts the batch over `items` (ticked books in shelf order, all "queued"). `books` gives the shelf as it is
 * now; `onItems` hears every change of the queue, a new list each time.
 */
export function startBatch(items: QueueItem[], books: () => readonly BookMeta[], deps: BatchDeps, onItems: (items: QueueItem[]) => void): BatchRun {
  let queue = items.map((i) => ({ ...i }));
  let cancelled = false;
  let next = 0;

  const set = (bookId: string, patch: Partial<QueueItem>) => {
    queue = queue.map((i) => (i.bookId === bookId ? { ...i, ...patch } : i));
    onItems(queue);
  };
  const cancelQuietly = (taskId: string) => {
    void deps.cancelTask(taskId).catch(() => undefined);
  };

  /** One attempt; resolves when the book is finished (done or cancelled), throws when the attempt failed. */
  async function attempt(book: BookMeta): Promise<void> {
    const id = book.id;
    set(id, { status: "loading", error: "" });
    const full = await deps.loadText(book);
    if (!full || !full.text.trim()) throw new Error(BATCH_MSG.noText);
    set(id, { status: "queued" });
    const task = await deps.createTask({ bookId: id, title: book.title, text: full.text, category: "general" });
    set(id, { status: "running", taskId: task.taskId, done: 0, total: num(task.total) });
    const startedAt = deps.now();
    for (;;) {
      await deps.sleep(BATCH_LIMITS.pollMs);
      if (cancelled) {
        cancelQuietly(task.taskId);
        set(id, { status: "cancelled" });
        return;
      }
      const t = await deps.getTask(task.taskId);
      const status = (t.status in BATCH_STATUS_LABELS ? t.status : "failed") as BatchStatus;
      set(id, { status, done: num(t.done), total: num(t.total), error: t.error ? String(t.error) : "" });
      if (status === "running") {
        if (deps.now() - startedAt > BATCH_LIMITS.taskMs) throw new Error(BATCH_MSG.timeout);
        continue;
      }
      if (status === "done") {
        const chapters = (await deps.getResult(task.taskId)).chapters ?? [];
        set(id, { status: "done", chapters, done: chapters.length, total: chapters.length, error: "" });
        return;
      }
      if (status === "cancelled") return;
      throw new Error(t.error ? String(t.error) : BATCH_MSG.failed);
    }
  }

  async function processBook(bookId: string): Promise<void> {
    for (let n = 0; n <= BATCH_LIMITS.retries; n++) {
      const book = books().find((b) => b.id === bookId);
      if (!book) return set(bookId, { status: "failed", error: BATCH_MSG.missing });
      if (cancelled) return set(bookId, { status: "cancelled" });
      try {
        return await attempt(book);
      } catch (e) {
        const message = messageOf(e);
        if (n === BATCH_LIMITS.retries) return set(bookId, { status: "failed", error: message });
        set(bookId, { status: "queued", error: BATCH_MSG.retry(n, message), retries: n + 1 });
        await deps.sleep(BATCH_LIMITS.retryPauseMs);
      }
    }
  }

  async function worker(): Promise<void> {
    while (!cancelled && next < queue.length) await processBook(queue[next++].bookId);
  }

  const workers = Array.from({ length: Math.min(BATCH_LIMITS.parallel, queue.length) }, worker);
  return {
    finished: Promise.all(workers).then(() => undefined),
    cancel() {
      cancelled = true;
      for (const i of queue) if (i.status === "running" && i.taskId) cancelQuietly(i.taskId);
    },
  };
}

/** The queue of the ticked books, in shelf order. */
export function newQueue(books: readonly BookMeta[], ticked: ReadonlySet<string>): QueueItem[] {
  return books.filter((b) => ticked.has(b.id)).map((b) => ({ bookId: b.id, title: b.title, status: "queued", done: 0, total: 0, error: "", retries: 0 }));
}

/** A row's bar: the share of chapters done (whole percent, at most 100), 8 while loading, else 0. */
export function itemPercent(item: Pick<QueueItem, "status" | "done" | "total">): number {
  if (item.total > 0) return Math.min(100, Math.round((item.done / item.total) * 100));
  return item.status === "loading" ? 8 : 0;
}
