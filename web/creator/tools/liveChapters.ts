// The breakdown's chapters as they are written: the run's chapters read once, then its stream events.
import type { RunChapter, RunEvent } from "../../ai/cloud";

export interface LiveChapter {
  idx: number;
  title: string;
  status: "pending" | "running" | "done" | "failed";
  text: string;
}

export const chapterTitle = (idx: number, title?: string) => (title && title.trim()) || `第 ${idx + 1} 章`;

/** The run's chapters as the server has them; finished ones keep their content. */
export function liveFromRun(chapters: RunChapter[]): LiveChapter[] {
  return chapters
    .map((c) => ({ idx: c.idx, title: chapterTitle(c.idx, c.title), status: c.status, text: c.status === "pending" ? "" : c.content ?? "" }))
    .sort((a, b) => a.idx - b.idx);
}

function withChapter(list: LiveChapter[], idx: number, change: (c: LiveChapter) => LiveChapter): LiveChapter[] {
  const at = list.findIndex((c) => c.idx === idx);
  if (at >= 0) return list.map((c, i) => (i === at ? change(c) : c));
  return [...list, change({ idx, title: chapterTitle(idx), status: "pending", text: "" })].sort((a, b) => a.idx - b.idx);
}

/** A stream event applied: "partial" grows its chapter's text (unless done) and marks it running; "chapter_done" marks it done. */
export function applyRunEvent(list: LiveChapter[], event: RunEvent): LiveChapter[] {
  if (event.type === "partial") {
    return withChapter(list, event.chapterIdx, (c) => (c.status === "done" ? c : { ...c, status: "running", text: c.text + event.content }));
  }
  if (event.type === "chapter_done") return withChapter(list, event.chapterIdx, (c) => ({ ...c, status: "done" }));
  return list;
}

export const doneCount = (list: LiveChapter[]) => list.filter((c) => c.status === "done").length;

export const STATUS_MARK: Record<LiveChapter["status"], string> = { done: "✓", running: "●", failed: "!", pending: "○" };
