// The live chapter list of a running breakdown: filled from the run's chapters, changed in place by the
// run's events, and the progress lines drawn from it.
import type { RunChapter, RunEvent } from "../../ai/cloud";
import { STUDIO_LIMITS, STUDIO_MSG } from "./messages";

export interface LiveChapter {
  idx: number;
  title: string;
  status: "pending" | "running" | "done" | "failed";
  text: string;
}

export function liveFromRun(chapters: RunChapter[]): LiveChapter[] {
  return chapters.map((c) => ({
    idx: c.idx,
    title: c.title || STUDIO_MSG.chapterTitle(c.idx),
    status: c.status || "pending",
    text: c.status === "done" ? c.content || "" : "",
  }));
}

/** Applies one event of the run to the list in place; true when anything changed. */
export function applyRunEvent(list: LiveChapter[], event: RunEvent): boolean {
  const at = (idx: number | undefined) => (idx === undefined ? undefined : list.find((c) => c.idx === idx));
  if (event.type === "partial") {
    const c = at(event.chapterIdx);
    if (!c || c.status === "done") return false;
    c.status = "running";
    c.text += event.content;
    return true;
  }
  if (event.type === "chapter_done") {
    const c = at(event.chapterIdx);
    if (!c) return false;
    c.status = "done";
    return true;
  }
  if (event.type === "stage" && event.stage === "thinking") {
    const c = event.chapterIdx !== undefined ? at(event.chapterIdx) : list.find((x) => x.status === "running");
    if (!c || c.status === "done") return false;
    c.status = "running";
    return true;
  }
  return false;
}

export interface LiveProgress {
  done: number;
  total: number;
  percent: number;
  head: string;
  sub: string;
  eta: string;
}

export function liveProgress(list: LiveChapter[], elapsedMs: number): LiveProgress {
  const total = list.length;
  const done = list.filter((c) => c.status === "done").length;
  const running = list.some((c) => c.status === "running");
  const percent = total ? Math.round(((done + (running ? 0.5 : 0)) / total) * 100) : 0;
  const eta = done > 0 && done < total && elapsedMs > 0 ? STUDIO_MSG.liveEta(Math.max(1, Math.round(((elapsedMs / done) * (total - done)) / 60_000))) : "";
  const sub = elapsedMs > STUDIO_LIMITS.longRunMs ? STUDIO_MSG.liveLong(Math.round(elapsedMs / 60_000)) : STUDIO_MSG.liveShort;
  return { done, total, percent, head: STUDIO_MSG.liveHead(done, total), sub, eta };
}

export const liveMark = (status: LiveChapter["status"]) => (status === "done" ? "✓" : status === "running" ? "●" : status === "failed" ? "!" : "○");
