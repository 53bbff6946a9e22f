// The progress lines of a running breakdown, drawn from its live chapter list.
import { liveDone, type LiveChapter } from "../live";
import { STUDIO_LIMITS, STUDIO_MSG } from "./messages";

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
  const done = liveDone(list);
  const running = list.some((c) => c.status === "running");
  const percent = total ? Math.round(((done + (running ? 0.5 : 0)) / total) * 100) : 0;
  const eta = done > 0 && done < total && elapsedMs > 0 ? STUDIO_MSG.liveEta(Math.max(1, Math.round(((elapsedMs / done) * (total - done)) / 60_000))) : "";
  const sub = elapsedMs > STUDIO_LIMITS.longRunMs ? STUDIO_MSG.liveLong(Math.round(elapsedMs / 60_000)) : STUDIO_MSG.liveShort;
  return { done, total, percent, head: STUDIO_MSG.liveHead(done, total), sub, eta };
}
