// The material bank from the cloud service's ready material: every field made text of its limit, lists
// deduplicated and capped, quotes scored by the service's number or locally.
import type { AssetCase, AssetConcept, AssetMethod, AssetQuote, AssetScene, BookAssets } from "../assets/types";
import { categoryLabel } from "../books";
import { assembleAssets } from "./coverage";
import { localQuoteScore, modelQuoteScore } from "./score";
import { dedupeBy, dedupeKey, field, headKey } from "./text";

type Raw = Record<string, unknown>;

const listOf = (value: unknown): Raw[] => (Array.isArray(value) ? value.filter((x): x is Raw => typeof x === "object" && x !== null) : []);

function quoteOf(r: Raw): AssetQuote {
  const text = field(r.text, 160);
  const score = typeof r.score === "number" && Number.isFinite(r.score) && r.score > 0 ? modelQuoteScore(r.score, field(r.reason, 40)) : localQuoteScore(text);
  return { text, chapter: field(r.chapter, 40), verbatim: r.verbatim !== false, score };
}

function sceneOf(r: Raw): AssetScene {
  const platform = field(r.platform, 8);
  return { text: field(r.text, 160), turn: field(r.turn, 120), chapter: field(r.chapter, 40), platform: platform === "xhs" || platform === "douyin" ? platform : "both" };
}

function caseOf(r: Raw): AssetCase {
  const hookAt = field(r.hookAt, 4);
  return { summary: field(r.summary, 160), type: field(r.type, 12) || "案例", hookAt: hookAt === "开头" || hookAt === "结尾" ? hookAt : "正文", chapter: field(r.chapter, 40) };
}

/** The bank of the service's material, or null when it is not an object or holds nothing usable. */
export function normalizeAssets(raw: unknown, chapterCount: number, category: string): BookAssets | null {
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) return null;
  const r = raw as Raw;
  const concepts = dedupeBy(
    listOf(r.concepts)
      .map((c): AssetConcept => ({ term: field(c.term, 24), plain: field(c.plain, 120), evidence: field(c.evidence, 80), chapter: field(c.chapter, 40) }))
      .filter((c) => c.term),
    (c) => dedupeKey(c.term),
    40,
  );
  const methods = dedupeBy(
    listOf(r.methods)
      .map(
        (m): AssetMethod => ({
          action: field(m.action, 60),
          steps: (Array.isArray(m.steps) ? m.steps : [])
            .map((s) => field(s, 80))
            .filter(Boolean)
            .slice(0, 6),
          scope: field(m.scope, 40),
          chapter: field(m.chapter, 40),
        }),
      )
      .filter((m) => m.action),
    (m) => dedupeKey(m.action),
    30,
  );
  const quotes = dedupeBy(
    listOf(r.quotes)
      .map(quoteOf)
      .filter((q) => q.text.length >= 8 && q.text.length <= 80),
    (q) => dedupeKey(q.text),
    30,
  ).sort((a, b) => b.score.total - a.score.total);
  const scenes = dedupeBy(
    listOf(r.scenes)
      .map(sceneOf)
      .filter((s) => s.text.length >= 4),
    (s) => headKey(s.text),
    30,
  );
  const cases = dedupeBy(
    listOf(r.cases)
      .map(caseOf)
      .filter((c) => c.summary.length >= 6),
    (c) => headKey(c.summary),
    24,
  );
  if (!concepts.length && !methods.length && !quotes.length && !scenes.length && !cases.length) return null;
  const coordinate = (typeof r.coordinate === "object" && r.coordinate ? r.coordinate : r) as Raw;
  return assembleAssets(
    { domain: field(coordinate.domain, 24) || categoryLabel(category), thesis: field(coordinate.thesis, 80) },
    { concepts, methods, quotes, scenes, cases },
    chapterCount,
  );
}
