// The page's one AI busy indicator and the progress callback of the job running now. Jobs may overlap:
// the job started last owns the callback, and the first to end clears it and the busy state.
import type { AiBusyState, AiProgress } from "./types";

let state: AiBusyState = { busy: false, label: "", seq: 0 };
const listeners: ((s: AiBusyState) => void)[] = [];
let progress: AiProgress | null = null;

function setBusy(busy: boolean, label: string): void {
  state = { busy, label, seq: state.seq + 1 };
  for (const l of [...listeners]) l(state);
}

/** The listener gets the current state at once, then every change; returns the unsubscribe function. */
export function subscribeAiBusy(listener: (s: AiBusyState) => void): () => void {
  listeners.push(listener);
  listener(state);
  return () => {
    const i = listeners.indexOf(listener);
    if (i >= 0) listeners.splice(i, 1);
  };
}

export async function runAiJob<T>(onProgress: AiProgress | null | undefined, label: string, job: () => Promise<T>): Promise<T> {
  progress = onProgress ?? null;
  setBusy(true, label);
  try {
    return await job();
  } finally {
    setBusy(false, "");
    progress = null;
  }
}

export function reportAiProgress(label: string, done: number, total: number): void {
  setBusy(true, label);
  progress?.(label, done, total);
}
