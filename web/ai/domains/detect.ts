// Detecting a book's type by weighted keywords in its title, table of contents and opening text.
import type { BookFullText } from "../../formats/types";
import { ANALYSIS_EXPERTS, type ExpertId } from "./experts";
import { domainOfExpert, type DomainId } from "./table";

export type BookTypeConfidence = "高" | "中" | "低";

export interface BookTypeResult {
  id: ExpertId;
  confidence: BookTypeConfidence;
  scores: Record<ExpertId, number>;
  /** Whether any keyword was found. */
  signal: boolean;
  runnerUp: ExpertId;
}

export interface BookTypeInput {
  title?: string;
  toc?: string;
  sample?: string;
}

const WEIGHTS: readonly [keyof BookTypeInput, number][] = [
  ["title", 4],
  ["toc", 2],
  ["sample", 1],
];

/** Non-overlapping occurrences of `word` in `text`, searching on from the end of each match. */
export function countOccurrences(text: string, word: string): number {
  if (!word) return 0;
  let n = 0;
  for (let at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.length)) n++;
  return n;
}

export function detectBookType(input: BookTypeInput): BookTypeResult {
  const scores = {} as Record<ExpertId, number>;
  for (const expert of ANALYSIS_EXPERTS) {
    let score = 0;
    for (const [key, weight] of WEIGHTS) {
      const text = input[key];
      if (!text) continue;
      for (const word of expert.keywords) score += countOccurrences(text, word) * weight;
    }
    scores[expert.id] = score;
  }
  // A stable sort keeps the list order among equal scores.
  const ranked = ANALYSIS_EXPERTS.map((e) => e.id).sort((a, b) => scores[b] - scores[a]);
  const top = scores[ranked[0]];
  const signal = top > 0;
  const id: ExpertId = signal ? ranked[0] : "strategy";
  const runnerUp: ExpertId = signal ? ranked[1] : "literary";
  let confidence: BookTypeConfidence = "低";
  if (signal) {
    const second = scores[runnerUp];
    if (second === 0) confidence = top >= 3 ? "高" : "中";
    else if (top >= 2.2 * second) confidence = "高";
    else if (top >= 1.4 * second) confidence = "中";
  }
  return { id, confidence, scores, signal, runnerUp };
}

/** How many chapter titles and how much opening text go into the detection. */
export const DETECT_LIMITS = { tocChapters: 40, sampleChars: 3000 } as const;

/** The three detection inputs of a book's full text. */
export function bookTypeInput(full: BookFullText & { titleForDisplay?: string }): Required<BookTypeInput> {
  return {
    title: full.titleForDisplay ?? "",
    toc: full.chapters
      .slice(0, DETECT_LIMITS.tocChapters)
      .map((c) => c.title)
      .join(" "),
    sample: full.text.slice(0, DETECT_LIMITS.sampleChars),
  };
}

export function detectBookDomain(full: BookFullText & { titleForDisplay?: string }): DomainId {
  return domainOfExpert(detectBookType(bookTypeInput(full)).id);
}
