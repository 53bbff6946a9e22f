// The live chapter list of a running breakdown, as both studios show it: filled from the run's chapters,
// changed in place by the run's events and copied to the screen at most once per refresh interval.
import type { RunChapter, RunEvent } from "../../ai/cloud";
import { chapterName } from "../books/breakdown";

export interface LiveChapter {
  idx: number;
  title: string;
  status: "pending" | "running" | "done" | "failed";
  text: string;
}

/** How often at most the list is copied to the screen. */
export const LIVE_REFRESH_MS = 220;
/** How much of a running chapter's text is shown: its last characters. */
export const LIVE_TAIL_CHARS = 900;

export const LIVE_MARK: Record<LiveChapter["status"], string> = { done: "✓", running: "●", failed: "!", pending: "○" };

/** The run's chapters in order; only finished ones keep their content. */
export function liveFromRun(chapters: RunChapter[]): LiveChapter[] {
  return chapters
    .map((c): LiveChapter => ({ idx: c.idx, title: chapterName(c), status: c.status || "pending", text: c.status === "done" ? c.content || "" : "" }))
    .sort((a, b) => a.idx - b.idx);
}

/**
 * Applies one event of the run to the list in place; true when anything changed. "partial" grows its
 * chapter's text (unless done) and marks it running; "chapter_done" marks it done; with `followThinking`,
 * a "thinking" stage marks its chapter (or, without one, the running one) running unless done. Events of
 * chapters not on the list change nothing.
 */
export function applyRunEvent(list: LiveChapter[], event: RunEvent, followThinking = false): boolean {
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
  if (followThinking && event.type === "stage" && event.stage === "thinking") {
    const c = event.chapterIdx !== undefined ? at(event.chapterIdx) : list.find((x) => x.status === "running");
    if (!c || c.status === "done") return false;
    c.status = "running";
    return true;
  }
  return false;
}

export const liveDone = (list: LiveChapter[]) => list.filter((c) => c.status === "done").length;

/**
 * Shows a list changed in place at most once per `ms`: `queue` asks for a refresh, which hands `show` a
 * copy of the latest list; `cancel` drops a refresh still waiting.
 */
export function liveRefresher(show: (list: LiveChapter[]) => void, ms: number = LIVE_REFRESH_MS) {
  let latest: LiveChapter[] = [];
  let timer: ReturnType<typeof setTimeout> | null = null;
  return {
    queue(list: LiveChapter[]): void {
      latest = list;
      if (timer) return;
      timer = setTimeout(() => {
        timer = null;
        show(latest.map((c) => ({ ...c })));
      }, ms);
    },
    cancel(): void {
      if (timer) clearTimeout(timer);
      timer = null;
    },
  };
}
