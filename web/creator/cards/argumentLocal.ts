// The argument-image plan made without the model: a point and its supporting sentences chosen from the
// material bank, for the selected copy when there is one, and the readings written under each sentence.
import type { AssetQuote, BookAssets } from "../assets/types";
import { bigramOverlap } from "../books";
import type { Copy } from "../platforms";
import { bankDocuments, buildCopyProfile, buildIdfModel, scoreRelevance } from "./argumentRelevance";
import { looksLikeClaim, rankedQuotes, sameArgument, supportersOf } from "./argumentQuotes";

/** What the argument images draw. */
export interface ArgumentImageInput {
  /** the point sentence; empty when there is none */
  title: string;
  titleChapter: string;
  /** up to three */
  paragraphs: { quote: string; body: string; chapter: string }[];
  book?: string;
  author?: string;
}

export interface ArgumentPlan {
  title: AssetQuote;
  paragraphs: AssetQuote[];
}

export const RELEVANCE_THRESHOLD = 0.18;
export const POOL_LIMIT = 18;
const TITLE_MAX = 40;

type ArgumentCopy = Pick<Copy, "title" | "body" | "tags" | "cardSeed">;

const best = <T>(list: T[], score: (x: T) => number) => list.reduce<T | null>((b, x) => (b === null || score(x) > score(b) ? x : b), null);

/** The point with the most support in the bank, and up to three supporters; null without ranked quotes. */
export function planArgumentLocal(assets: BookAssets | null | undefined): ArgumentPlan | null {
  const ranked = rankedQuotes(assets);
  if (!ranked.length) return null;
  const rated = ranked.map((q) => ({ q, support: supportersOf(q, ranked) }));
  const strong = best(
    rated.filter((r) => r.q.text.length <= TITLE_MAX && r.support.length >= 2),
    (r) => 1000 * Math.min(3, r.support.length) + (looksLikeClaim(r.q.text) ? 200 : 0) + 0.1 * r.q.score.total - 0.3 * r.q.text.length,
  );
  if (strong) return { title: strong.q, paragraphs: strong.support.slice(0, 3) };
  const claims = rated.filter((r) => looksLikeClaim(r.q.text));
  const pick = best(claims.length ? claims : rated, (r) => r.q.score.total - 0.5 * r.q.text.length)!;
  return { title: pick.q, paragraphs: pick.support.slice(0, 3) };
}

const squeeze = (s: string) => (s ?? "").replace(/\s+/g, "");

/** The point the copy makes, and the sentences that support it in the same argument. */
export function planArgumentForCopy(assets: BookAssets | null | undefined, copy: ArgumentCopy): ArgumentPlan | null {
  if (!(copy.title ?? "").trim() && !(copy.body ?? "").trim()) return planArgumentLocal(assets);
  const ranked = rankedQuotes(assets);
  const seed = squeeze(copy.cardSeed?.quote ?? "");
  let title = seed ? ranked.find((q) => squeeze(q.text) === seed) : undefined;
  if (!title && assets) {
    const profile = buildCopyProfile(copy);
    const model = buildIdfModel(bankDocuments(assets));
    const relevant = ranked
      .map((q) => ({ q, r: scoreRelevance(model, profile, q.text) }))
      .filter((x) => x.r >= RELEVANCE_THRESHOLD)
      .map((x) => ({ q: x.q, w: 2 * x.r + (looksLikeClaim(x.q.text) ? 0.5 : 0) }))
      .sort((a, b) => b.w - a.w)
      .map((x) => x.q);
    title = relevant.find((q) => q.text.length <= TITLE_MAX) ?? relevant[0];
  }
  if (!title) return null;
  const point = title;
  const copyText = `${copy.title ?? ""} ${copy.body ?? ""}`;
  const levelOf = (q: AssetQuote, coverage: number) => {
    const same = sameArgument(point, q);
    if (same && coverage >= 2) return 3;
    if (same) return 2;
    return coverage >= 2 ? 1 : coverage >= 1 ? 0 : -1;
  };
  const others = ranked
    .filter((q) => q !== point)
    .map((q) => {
      const coverage = bigramOverlap(q.text, copyText);
      return { q, coverage, level: levelOf(q, coverage) };
    })
    .sort((a, b) => b.level - a.level || b.coverage - a.coverage);
  const paragraphs = others.filter((o) => o.level >= 2).slice(0, 3).map((o) => o.q);
  return { title: point, paragraphs: paragraphs.length ? paragraphs : [point] };
}

/** The plan the images use: the copy's when it makes one, else the local one. */
export function chooseArgumentPlan(assets: BookAssets | null | undefined, copy?: ArgumentCopy | null): ArgumentPlan | null {
  const forCopy = copy ? planArgumentForCopy(assets, copy) : null;
  return forCopy && forCopy.paragraphs.length ? forCopy : planArgumentLocal(assets);
}

const GIST_SKIP = /^(?:如果|但是|尤其是|随着|其实|这一点|那么|因为|所以|并且|而且|虽然|即使|换句话说|也就是说)/;

/** A short reading of a quote: its longest plain clause, else its head. */
export function quoteGist(quote: string): string {
  const q = (quote ?? "").trim();
  if (!q) return "书中原话，细细品";
  const clauses = q
    .split(/[。！？!?；;，,、：:]/)
    .map((c) => c.trim())
    .filter((c) => c.length >= 6 && c.length <= 26 && !GIST_SKIP.test(c));
  return best(clauses, (c) => c.length) ?? q.slice(0, 26);
}

/** The images' input of the plan: each supporting sentence with the explanation of the concept closest to it. */
export function buildArgumentInput(assets: BookAssets | null | undefined, book: string, author: string, copy?: ArgumentCopy | null): ArgumentImageInput {
  const plan = chooseArgumentPlan(assets, copy);
  const used = new Set<number>();
  const seen = new Set<string>();
  const paragraphs: ArgumentImageInput["paragraphs"] = [];
  for (const q of plan?.paragraphs ?? []) {
    if (paragraphs.length >= 3 || seen.has(q.text)) continue;
    seen.add(q.text);
    let pick = -1;
    let pickScore = -Infinity;
    (assets?.concepts ?? []).forEach((c, i) => {
      if (used.has(i)) return;
      const overlap = bigramOverlap(c.plain, q.text);
      const termIn = !!c.term && q.text.includes(c.term);
      const same = !!q.chapter && q.chapter === c.chapter;
      if (!(overlap >= 3 || (overlap >= 2 && termIn) || (overlap >= 3 && same))) return;
      const score = (same ? 2 : 0) + (termIn ? 4 : 0) + overlap;
      if (score > pickScore) [pick, pickScore] = [i, score];
    });
    if (pick >= 0) used.add(pick);
    paragraphs.push({ quote: q.text, body: pick >= 0 ? assets!.concepts[pick].plain : quoteGist(q.text), chapter: q.chapter });
  }
  return withSource({ title: plan?.title.text ?? "", titleChapter: plan?.title.chapter ?? "", paragraphs }, book, author);
}

/** The input with the book and author set when they are not empty. */
export function withSource(input: Omit<ArgumentImageInput, "book" | "author">, book: string, author: string): ArgumentImageInput {
  const out: ArgumentImageInput = { ...input };
  if ((book ?? "").trim()) out.book = book;
  if ((author ?? "").trim()) out.author = author;
  return out;
}

/** The candidate pool the model picks from: the plan's point, its supporters, then the other ranked quotes. */
export function argumentPool(assets: BookAssets | null | undefined, copy?: ArgumentCopy | null): AssetQuote[] {
  const plan = chooseArgumentPlan(assets, copy);
  if (!plan) return [];
  const pool: AssetQuote[] = [];
  for (const q of [plan.title, ...plan.paragraphs, ...rankedQuotes(assets)]) if (!pool.includes(q)) pool.push(q);
  return pool.slice(0, POOL_LIMIT);
}
