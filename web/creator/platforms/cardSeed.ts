// The card seed of a reply: the material the image cards are drawn from, cleaned and cut to the lengths
// the cards have room for (in code points).
import type { CardSeed } from "./types";
import { isReplyObject } from "./reply";

/** Whitespace runs as one space, trimmed, cut to `max` code points (no cut when `max` is 0). */
function field(v: unknown, max = 0): string {
  if (typeof v !== "string") return "";
  const text = v.replace(/\s+/g, " ").trim();
  return max ? Array.from(text).slice(0, max).join("") : text;
}

const part = (v: unknown): Record<string, unknown> => (isReplyObject(v) ? v : {});

export function normalizeCardSeed(value: unknown): CardSeed | undefined {
  if (!isReplyObject(value)) return undefined;
  const pain = part(value.pain);
  const concept = part(value.concept);
  const method = part(value.method);
  const steps = (Array.isArray(method.steps) ? method.steps : [])
    .map((s) => field(s, 60))
    .filter((s) => Array.from(s).length >= 2)
    .slice(0, 3);
  const seed: CardSeed = {
    pain: { scene: field(pain.scene, 160), turn: field(pain.turn, 80), chapter: field(pain.chapter, 24) },
    concept: { term: field(concept.term, 20), plain: field(concept.plain, 180), evidence: field(concept.evidence), chapter: field(concept.chapter, 24) },
    method: { steps, scope: field(method.scope, 80), chapter: field(method.chapter, 24) },
    quote: field(value.quote),
    chapter: field(value.chapter, 24),
  };
  if (!seed.pain.scene && !seed.concept.term && !steps.length) return undefined;
  return seed;
}
