// Plain bigrams: the adjacent character pairs of a text once white space, punctuation and symbols are gone.

const NOISE = /[\s\p{P}\p{S}]/gu;

/** Every adjacent code-point pair of the text without white space, punctuation and symbols, repeats kept. */
export function plainPairs(text: string): string[] {
  const cs = Array.from((text ?? "").replace(NOISE, ""));
  const out: string[] = [];
  for (let i = 0; i + 1 < cs.length; i++) out.push(cs[i] + cs[i + 1]);
  return out;
}

/** The distinct plain bigrams of the text. */
export const plainBigrams = (text: string) => new Set(plainPairs(text));

/** How many of `b`'s bigrams are among `a`'s. */
export function sharedCount(a: Set<string>, b: Set<string>): number {
  let n = 0;
  for (const x of b) if (a.has(x)) n++;
  return n;
}
