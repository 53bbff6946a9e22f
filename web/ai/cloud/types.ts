// The shapes of the cloud breakdown: requests, runs, tasks, chapters and the run's events.

export interface AnalysisRequest {
  bookId: string;
  title: string;
  /** the book text to break down */
  text: string;
  /** "general" when not given */
  category?: string;
  /** a prompt block of style or persona rules; empty when not given */
  style?: string;
  /** tasks only: 0 (no limit) when not given */
  maxChapters?: number;
  /** tasks only: start afresh instead of joining an earlier run */
  rebuild?: boolean;
  signal?: AbortSignal;
}

export interface AnalysisRun {
  runId: string;
  /** chapters the server will write */
  chapters: number;
  /** the server joined a run already under way for the same key */
  reused: boolean;
}

export interface AnalysisTask {
  taskId: string;
  runId: string;
  total: number;
}

export interface AnalysisTaskStatus {
  status: "running" | "done" | "failed" | "cancelled";
  done: number;
  total: number;
  runId: string;
  error?: string;
}

export interface RunChapter {
  /** 0-based */
  idx: number;
  title: string;
  status: "pending" | "running" | "done";
  /** Markdown; complete when `status` is "done" */
  content: string;
}

export interface AnalysisTaskResult {
  chapters: (Pick<RunChapter, "idx" | "title" | "content"> & Partial<Pick<RunChapter, "status">>)[];
  /** the server-built material bank, when it made one */
  assets?: unknown;
}

export type RunEvent =
  | { type: "stage"; stage: string; note: string; chapterIdx?: number }
  | { type: "partial"; chapterIdx: number; content: string }
  | { type: "chapter_done"; chapterIdx: number }
  | { type: "progress"; current: number; total: number }
  | { type: "error"; message: string }
  | { type: "done" };
