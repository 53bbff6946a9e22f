// Term counting for the local extraction: sentences, the Chinese word segmenter when the platform has a usable
// one, otherwise character n-grams that stand alone somewhere in the text.
import { platform } from "../../formats";

// prettier-ignore
export const EXTRACT_STOP_WORDS: ReadonlySet<string> = new Set([
  "的", "了", "和", "是", "在", "我", "有", "也", "就", "不", "与", "及", "或", "等", "你", "他", "她", "它",
  "我们", "他们", "这个", "那个", "一个", "没有", "可以", "因为", "所以", "但是", "如果", "这种", "一种", "以及",
  "并且", "通过", "自己", "什么", "怎么", "如何", "这样", "那样", "一些", "可能", "需要", "应该", "对于", "关于", "由于",
  "the", "a", "an", "and", "or", "of", "to", "in", "on", "is", "are", "was", "were", "be", "that", "this", "it",
  "for", "with", "as", "by", "from", "at", "we", "you", "they", "but", "not", "can", "will", "which",
]);

const HAN = "\\u4e00-\\u9fff\\u3400-\\u4dbf";
const HAN_CHAR = new RegExp(`[${HAN}]`);
const ALL_HAN = new RegExp(`^[${HAN}]+$`);
const HAN_RUNS = new RegExp(`[${HAN}]+`, "g");
const NOT_A_TERM = /^[\s\p{P}\p{S}\p{N}]*$/u;
const ENGLISH_WORD = /[a-z][a-z0-9'-]{2,}/g;
const SEGMENT_WORD = /^\p{L}[\p{L}\p{N}'-]{2,}$/u;
const TRIM_EDGE = new Set("是为即称指的所因但而这那");

export const isHan = (ch: string | undefined): boolean => ch !== undefined && HAN_CHAR.test(ch);
export const isAllHan = (s: string): boolean => ALL_HAN.test(s);

/** Terms are counted lower-cased, so a text is searched for them in lower case. */
export const fold = (s: string): string => s.toLowerCase();

/** Chinese runs of the text (maximal runs of Chinese characters). */
export const hanRuns = (text: string): string[] => text.match(HAN_RUNS) ?? [];

/** White space collapsed, cut after each sentence mark (which stays with its sentence), trimmed, empties dropped. */
export function sentencesOf(text: string): string[] {
  return text
    .replace(/\s+/g, " ")
    .split(/(?<=[。！？!?；;])/)
    .map((s) => s.trim())
    .filter(Boolean);
}

type Segmenter = NonNullable<ReturnType<typeof platform>["segmentWords"]>;
const SEGMENTER_SAMPLE = "稀缺性 机会成本 市场失灵";
let checked: { seg: Segmenter | null; usable: boolean } | null = null;

/** The platform's word segmenter when it knows multi-character Chinese words, else null (the answer is kept). */
export function usableSegmenter(): Segmenter | null {
  const seg = platform().segmentWords;
  if (!checked || checked.seg !== seg) {
    let usable = false;
    try {
      usable = !!seg && [...seg(SEGMENTER_SAMPLE)].some((s) => s.segment.length >= 3);
    } catch {
      // a segmenter that fails is not used
    }
    checked = { seg, usable };
  }
  return checked.usable ? seg : null;
}

const OCCURRENCES_LOOKED_AT = 500;

/**
 * A test of whether a term stands alone in the text: some occurrence has no Chinese character directly
 * before it and none directly after. For a term made only of Chinese characters that is an occurrence
 * that is a whole Chinese run, so the text's runs answer it at once.
 */
export function standAloneIn(text: string): (term: string) => boolean {
  let runs: Set<string> | null = null;
  let folded: string | null = null;
  return (term) => {
    if (!term) return false;
    if (isAllHan(term)) return (runs ??= new Set(hanRuns(text))).has(term);
    const hay = (folded ??= fold(text));
    const key = fold(term);
    let at = hay.indexOf(key);
    for (let seen = 0; at >= 0 && seen < OCCURRENCES_LOOKED_AT; seen++) {
      if (!isHan(hay[at - 1]) && !isHan(hay[at + key.length])) return true;
      at = hay.indexOf(key, at + 1);
    }
    return false;
  };
}

export type TermCount = [term: string, count: number];

/** The text's candidate terms with their counts, most frequent first (ties in order of first count). */
export function termCounts(text: string): TermCount[] {
  // every candidate is counted; stop words and non-words leave once, at the end
  const counts = new Map<string, number>();
  const add = (t: string) => counts.set(t, (counts.get(t) ?? 0) + 1);
  const seg = usableSegmenter();
  if (seg) {
    for (const { segment } of seg(text)) {
      if (isAllHan(segment)) {
        if (segment.length >= 2 && segment.length <= 8) add(segment);
      } else if (!HAN_CHAR.test(segment)) {
        const w = segment.toLowerCase();
        if (SEGMENT_WORD.test(w)) add(w);
      }
    }
  } else {
    for (const w of text.toLowerCase().match(ENGLISH_WORD) ?? []) add(w);
    // a piece stands alone when it is a whole run somewhere, so only the runs of 2 to 5 characters are asked
    const runs = hanRuns(text).filter((r) => r.length >= 2);
    const pieces = new Set(runs.filter((r) => r.length <= 5));
    for (const run of runs)
      for (let n = 5; n >= 2; n--)
        for (let i = 0; i + n <= run.length; i++) {
          const piece = run.slice(i, i + n);
          if (pieces.has(piece)) add(piece);
        }
  }
  return [...counts.entries()].filter(([t]) => !EXTRACT_STOP_WORDS.has(t) && !NOT_A_TERM.test(t)).sort((a, b) => b[1] - a[1]);
}

/** Up to three times, edge characters such as 是 and 的 are taken off both ends; a stop word trims to nothing. */
export function trimTerm(term: string): string {
  let t = term.trim();
  if (EXTRACT_STOP_WORDS.has(t)) return "";
  for (let i = 0; i < 3; i++) {
    const before = t;
    if (TRIM_EDGE.has(t[0])) t = t.slice(1);
    if (TRIM_EDGE.has(t[t.length - 1])) t = t.slice(0, -1);
    if (t === before) break;
  }
  return EXTRACT_STOP_WORDS.has(t) ? "" : t;
}
