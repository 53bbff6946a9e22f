// Test kit: analysis materials of a chosen shape.
import type { BookAssets } from "../../../creator";

export function makeAssets(over: Partial<BookAssets> = {}): BookAssets {
  const base: BookAssets = {
    coordinate: { domain: "", thesis: "" },
    concepts: [],
    methods: [],
    quotes: [],
    scenes: [],
    cases: [],
    painCoverage: { totalScenes: 0, chaptersWithPain: 0, chapterCount: 0, coverage: 0, byChapter: [] },
    counts: { concepts: 0, methods: 0, quotes: 0, scenes: 0, cases: 0 },
  };
  return { ...base, ...over };
}
