// The phrase a digest card sets off in its reflection: the sentence (or, for a long one, the clause) that
// turns the reader's expectation, picked locally from the note itself.

const TURNS = [/不是.*而是/, /其实/, /真正/, /从来不是/, /说到底/, /原来/, /反而/, /才明白/, /并不/, /不必/];
const ADDRESS = /你|我们|咱们/;
const LEADING = /^[，,、；;：:。]+/;
const CLAUSE_BREAK = /[，,、；;：:]/;

/** Length in characters (code points), so a stray emoji counts once. */
const len = (s: string) => Array.from(s).length;

function score(text: string): number {
  let s = 0;
  if (TURNS.some((re) => re.test(text))) s += 4;
  if (ADDRESS.test(text)) s += 1;
  const n = len(text);
  if (n >= 12 && n <= 44) s += 2;
  if (n > 56) s -= 2;
  return s;
}

/** The highest-scoring piece; the earliest wins a tie. */
function best(pieces: string[]): { text: string; score: number } | null {
  let top: { text: string; score: number } | null = null;
  for (const text of pieces) {
    const s = score(text);
    if (!top || s > top.score) top = { text, score: s };
  }
  return top;
}

/** Sentences: runs ending with 。！？!? or at the end, trimmed, leading pause marks removed. */
function sentencesOf(note: string): string[] {
  return (note.match(/[^。！？!?]+[。！？!?]*|[。！？!?]+/g) ?? [])
    .map((s) => s.trim().replace(LEADING, "").trim())
    .filter((s) => len(s) >= 8);
}

export function pickEmphasis(note: string): string {
  if (len(note) < 16) return "";
  const top = best(sentencesOf(note));
  if (!top || top.score < 3) return "";
  let pick = top.text;
  if (len(pick) > 46) {
    const clause = best(
      pick
        .split(CLAUSE_BREAK)
        .map((c) => c.trim())
        .filter((c) => len(c) >= 8),
    );
    if (clause && len(clause.text) <= 46) pick = clause.text;
  }
  const n = len(pick);
  if (n < 8 || n > 56) return "";
  if (len(note) - n < 8) return "";
  return note.includes(pick) ? pick : "";
}
