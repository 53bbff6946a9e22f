// The shapes of the compliance word lists and of what the matcher finds in a text.

export type Severity = "error" | "warn" | "info";

/** One word of a lexicon: the built-in lists and the cloud list's entries share this shape. */
export interface LexiconEntry {
  word: string;
  category: string;
  severity: Severity;
  /** Generic advice for the entry, carried into every match. */
  suggest: readonly string[];
}

export interface LexiconMatch {
  /** The entry's own spelling, whatever the letter case in the text. */
  word: string;
  index: number;
  length: number;
  category: string;
  severity: Severity;
  suggest: readonly string[];
}

export interface SeverityCounts {
  error: number;
  warn: number;
  info: number;
}

/** info < warn < error. */
export const SEVERITY_RANK: Record<Severity, number> = { info: 0, warn: 1, error: 2 };
