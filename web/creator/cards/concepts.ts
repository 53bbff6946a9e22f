// Pairing a card with the material that explains it: a concept with the reader scene that shares most of
// its characters, a quote with the concept that explains it.
import type { BookAssets } from "../assets/types";
import { clipAtSentence, clipScene } from "../../notes/share/cardText";
import { plainBigrams, sharedCount } from "./bigrams";

/** The reader scene closest to the concept, as a short sentence, or empty. */
export function sceneForConcept(assets: Pick<BookAssets, "scenes"> | null | undefined, term: string, plain: string): string {
  const pool = new Set(Array.from(`${term ?? ""}${plain ?? ""}`.replace(/\s+/g, "")));
  let best = "";
  let bestScore = 0;
  for (const s of assets?.scenes ?? []) {
    const text = (s.text ?? "").trim();
    if (!text) continue;
    const score = [...new Set(Array.from(text.replace(/\s+/g, "")))].filter((c) => pool.has(c)).length;
    if (score > bestScore) [best, bestScore] = [text, score];
  }
  return bestScore >= 8 ? clipScene(best, 42) : "";
}

export interface QuoteConcept {
  plain: string;
  term: string;
  chapter: string;
}

/** The concept that explains the quote, or null. */
export function conceptForQuote(assets: Pick<BookAssets, "concepts"> | null | undefined, quote: string, chapter?: string): QuoteConcept | null {
  const q = quote ?? "";
  if (Array.from(q).length < 8) return null;
  const candidates = (assets?.concepts ?? []).filter((c) => (c.plain ?? "").trim().length >= 12);
  if (!candidates.length) return null;
  const qb = plainBigrams(q);
  const rated = candidates.map((c) => ({
    c,
    termHit: (c.term ?? "").length >= 2 && q.includes(c.term),
    same: !!chapter && chapter === c.chapter,
    affinity: sharedCount(qb, plainBigrams(`${c.term}${c.plain}`)),
  }));
  const top = (list: typeof rated, min: number) => list.reduce<(typeof rated)[number] | null>((best, r) => (r.affinity >= min && (!best || r.affinity > best.affinity) ? r : best), null);
  const sameChapter = rated.filter((r) => r.same);
  const pick =
    top(
      rated.filter((r) => r.termHit),
      0,
    ) ??
    top(sameChapter, 1) ??
    (sameChapter.length === 1 ? sameChapter[0] : null) ??
    top(rated, 2);
  if (!pick) return null;
  return { plain: clipAtSentence(pick.c.plain.trim(), 92), term: pick.c.term, chapter: pick.c.chapter };
}
