// The critique test: a generated post that reads as a critique of the book's argument instead of talking to
// the reader is rejected.

const CRITIQUE_WORDS = ["隐含前提", "作者假设", "本书认为", "书中认为", "逻辑闭环", "以偏概全", "过度概括", "样本偏差", "幸存者偏差", "论证"];

/** True when the body must be rejected: under 80 non-blank characters, or critique words with little 我/你. */
export function isCritiqueBody(body: string): boolean {
  const text = (body ?? "").replace(/\s+/g, "");
  if (text.length < 80) return true;
  if (!CRITIQUE_WORDS.some((w) => text.includes(w))) return false;
  const address = (text.match(/我们|我|你/g) ?? []).length;
  return address < 3;
}
