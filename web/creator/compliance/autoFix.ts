// Rewrites every flagged word that has a replacement with its first candidate; the rest is left to the
// user. Applied from the last match to the first so earlier positions stay valid.
import { replacementsFor } from "./replacements";
import type { LexiconMatch } from "./types";

export interface AutoFixResult {
  text: string;
  /** Matches rewritten (or deleted). */
  fixed: number;
  /** Matches without a replacement, for the user to rewrite. */
  manual: number;
}

const PUNCT = new Set("，。、；：！？,.;:!?");

export function autoFix(text: string, matches: readonly LexiconMatch[]): AutoFixResult {
  const fixable = matches.filter((m) => replacementsFor(m.word).length > 0);
  const manual = matches.length - fixable.length;
  if (fixable.length === 0) return { text, fixed: 0, manual };
  let out = text;
  for (const m of [...fixable].sort((a, b) => b.index - a.index)) {
    let start = m.index;
    const end = m.index + m.length;
    if (start < 0 || end > out.length) continue;
    const replacement = replacementsFor(m.word)[0];
    // a phrase deleted from between two punctuation marks leaves one of them
    if (replacement === "" && start > 0 && PUNCT.has(out[start - 1]) && PUNCT.has(out[end] ?? "")) start -= 1;
    out = out.slice(0, start) + replacement + out.slice(end);
  }
  return { text: out, fixed: fixable.length, manual };
}
