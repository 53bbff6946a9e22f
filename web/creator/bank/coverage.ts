// What a material bank's lists add up to: the pain coverage over the chapters and the list lengths.
import type { AssetScene, BookAssets, PainCoverage } from "../assets/types";

/** Scenes per chapter name, the share of chapters that have one, and the chapters by count, most first. */
export function painCoverage(scenes: Pick<AssetScene, "chapter">[], chapterCount: number): PainCoverage {
  const per = new Map<string, number>();
  for (const s of scenes) per.set(s.chapter, (per.get(s.chapter) ?? 0) + 1);
  const byChapter = [...per].map(([chapter, count]) => ({ chapter, count })).sort((a, b) => b.count - a.count);
  return {
    totalScenes: scenes.length,
    chaptersWithPain: per.size,
    chapterCount,
    coverage: chapterCount > 0 ? per.size / chapterCount : 0,
    byChapter,
  };
}

type Lists = Pick<BookAssets, "concepts" | "methods" | "quotes" | "scenes" | "cases">;

/** The bank from its lists: the lengths counted and the pain coverage worked out. */
export function assembleAssets(coordinate: BookAssets["coordinate"], lists: Lists, chapterCount: number): BookAssets {
  return {
    coordinate,
    ...lists,
    painCoverage: painCoverage(lists.scenes, chapterCount),
    counts: {
      concepts: lists.concepts.length,
      methods: lists.methods.length,
      quotes: lists.quotes.length,
      scenes: lists.scenes.length,
      cases: lists.cases.length,
    },
  };
}
