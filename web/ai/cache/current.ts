// The analysis the creator studio is working on, kept for the page's lifetime, with change notification so
// that open study panels refresh.
import { saveBookAnalysis } from "./store";
import type { AnalysisSource, BookAnalysis, CurrentAnalysis } from "./types";

type Listener = (current: CurrentAnalysis | null) => void;

let current: CurrentAnalysis | null = null;
const listeners = new Set<Listener>();

function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener(current);
    } catch {
      // a panel's failure does not keep the others from hearing of the change
    }
  }
}

function withoutVersion<T extends { v?: number }>(a: T): Omit<T, "v"> {
  const { v: _v, ...rest } = a;
  return rest;
}

/** Saves the studio's new analysis and makes it current; `persisted` says whether the save succeeded. */
export function setCurrentAnalysis(analysis: Omit<BookAnalysis, "v"> & { source: AnalysisSource; persisted?: boolean }): CurrentAnalysis {
  const { source, persisted: _persisted, ...record } = analysis;
  const persisted = saveBookAnalysis(record);
  current = { ...withoutVersion(record as BookAnalysis), source, persisted };
  notify();
  return current;
}

/** Makes a stored analysis current, as read from this machine's cache. */
export function showCachedAnalysis(analysis: BookAnalysis): CurrentAnalysis {
  const record = withoutVersion(analysis);
  current = {
    ...record,
    brief: record.brief ?? "",
    quotes: record.quotes ?? [],
    doubts: record.doubts ?? [],
    source: "cache",
    persisted: true,
  };
  notify();
  return current;
}

export function clearCurrentAnalysis(): void {
  if (current === null) return;
  current = null;
  notify();
}

export const getCurrentAnalysis = (): CurrentAnalysis | null => current;

/** Calls the listener on every change of the current analysis; returns the unsubscribe function. */
export function onAnalysisChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
