// The deep analyses made in this page, by book and expert, for the page's lifetime; the dock's download
// takes a book's newest one.
import type { ExpertAnalysis } from "../../pipelines";

const results = new Map<string, ExpertAnalysis>();

const keyOf = (bookId: string, expertId: string) => `${bookId}:${expertId}`;

export function storedAnalysis(bookId: string, expertId: string): ExpertAnalysis | null {
  return results.get(keyOf(bookId, expertId)) ?? null;
}

/** Keeps `result`; a key stored before keeps its place in the order. */
export function storeAnalysis(bookId: string, expertId: string, result: ExpertAnalysis): void {
  results.set(keyOf(bookId, expertId), result);
}

/** The book's result whose key was added last, or null. */
export function latestAnalysisResult(bookId: string): ExpertAnalysis | null {
  let latest: ExpertAnalysis | null = null;
  for (const [key, result] of results) if (key.slice(0, key.lastIndexOf(":")) === bookId) latest = result;
  return latest;
}

/** Tests: forget every result. */
export function __clearAnalysisResults(): void {
  results.clear();
}
