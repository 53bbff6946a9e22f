// One pass over a text for every lexicon word at once: an Aho–Corasick automaton built once per entry
// list, whitelist suppression and the overlap rule (the longer word at a position wins and keeps the
// higher severity of the words it covers).
import { SEVERITY_RANK, type LexiconEntry, type LexiconMatch, type SeverityCounts } from "./types";

interface Automaton {
  /** Per node: character -> child node. */
  next: Map<string, number>[];
  fail: number[];
  /** Per node: the entry numbers of the words that end here (its own and those of its failure chain). */
  out: number[][];
  entries: readonly LexiconEntry[];
  /** Lower-cased word of each entry number (empty for skipped entries). */
  lowered: string[];
}

/** Lower-cases one UTF-16 unit, keeping it when lower-casing would change its length. */
const lowerUnit = (c: string) => {
  const l = c.toLowerCase();
  return l.length === 1 ? l : c;
};

function lowerText(text: string): string {
  let out = "";
  for (let i = 0; i < text.length; i++) out += lowerUnit(text[i]);
  return out;
}

function build(entries: readonly LexiconEntry[]): Automaton {
  const next: Map<string, number>[] = [new Map()];
  const fail = [0];
  const out: number[][] = [[]];
  const lowered: string[] = [];
  const taken = new Set<string>();
  entries.forEach((entry, n) => {
    const word = typeof entry.word === "string" ? lowerText(entry.word) : "";
    lowered.push("");
    if (!word || taken.has(word)) return;
    taken.add(word);
    lowered[n] = word;
    let node = 0;
    for (let k = 0; k < word.length; k++) {
      let child = next[node].get(word[k]);
      if (child === undefined) {
        child = next.length;
        next.push(new Map());
        fail.push(0);
        out.push([]);
        next[node].set(word[k], child);
      }
      node = child;
    }
    out[node].push(n);
  });
  const queue: number[] = [];
  for (const child of next[0].values()) queue.push(child);
  for (let head = 0; head < queue.length; head++) {
    const node = queue[head];
    for (const [c, child] of next[node]) {
      let f = fail[node];
      while (f !== 0 && !next[f].has(c)) f = fail[f];
      const target = next[f].get(c);
      fail[child] = target !== undefined && target !== child ? target : 0;
      out[child] = out[child].concat(out[fail[child]]);
      queue.push(child);
    }
  }
  return { next, fail, out, entries, lowered };
}

let cached: Automaton | null = null;

function automatonFor(entries: readonly LexiconEntry[]): Automaton {
  if (!cached || cached.entries !== entries) cached = build(entries);
  return cached;
}

/** Ranges [start, end) of every occurrence of every phrase, overlapping ones included. */
function whitelistRanges(lowered: string, whitelist: readonly string[]): [number, number][] {
  const ranges: [number, number][] = [];
  for (const phrase of whitelist) {
    const p = lowerText(phrase);
    if (!p) continue;
    for (let at = lowered.indexOf(p); at >= 0; at = lowered.indexOf(p, at + 1)) ranges.push([at, at + p.length]);
  }
  return ranges;
}

function applyOverlapRule(matches: LexiconMatch[]): LexiconMatch[] {
  matches.sort((a, b) => a.index - b.index || b.length - a.length);
  const kept: LexiconMatch[] = [];
  let cover: LexiconMatch | null = null; // the kept match that reaches furthest
  for (const m of matches) {
    const end = m.index + m.length;
    if (!cover || end > cover.index + cover.length) {
      kept.push(m);
      cover = m;
      continue;
    }
    // dropped: the furthest-reaching kept match starts no later, so it covers this one wholly
    if (SEVERITY_RANK[m.severity] > SEVERITY_RANK[cover.severity]) {
      cover.severity = m.severity;
      cover.category = m.category;
    }
  }
  return kept;
}

export function matchLexicon(text: string, entries: readonly LexiconEntry[], whitelist: readonly string[] = []): LexiconMatch[] {
  if (!text || entries.length === 0) return [];
  const auto = automatonFor(entries);
  const lowered = lowerText(text);
  const found: LexiconMatch[] = [];
  let node = 0;
  for (let i = 0; i < lowered.length; i++) {
    const c = lowered[i];
    while (node !== 0 && !auto.next[node].has(c)) node = auto.fail[node];
    node = auto.next[node].get(c) ?? 0;
    for (const n of auto.out[node]) {
      const word = auto.lowered[n];
      const start = i - word.length + 1;
      if (start < 0 || !lowered.startsWith(word, start)) continue;
      const entry = auto.entries[n];
      found.push({ word: entry.word, index: start, length: word.length, category: entry.category, severity: entry.severity, suggest: entry.suggest });
    }
  }
  if (found.length === 0) return found;
  const ranges = whitelist.length ? whitelistRanges(lowered, whitelist) : [];
  const allowed = ranges.length
    ? found.filter((m) => !ranges.some(([s, e]) => m.index >= s && m.index + m.length <= e))
    : found;
  return applyOverlapRule(allowed);
}

export function countSeverities(matches: readonly LexiconMatch[]): SeverityCounts {
  const counts: SeverityCounts = { error: 0, warn: 0, info: 0 };
  for (const m of matches) counts[m.severity]++;
  return counts;
}

export interface TextSegment {
  text: string;
  match?: LexiconMatch;
}

/** The text cut at the matches, for highlighting; a match starting inside the previous one is skipped. */
export function splitByMatches(text: string, matches: readonly LexiconMatch[]): TextSegment[] {
  const segments: TextSegment[] = [];
  let pos = 0;
  for (const m of matches) {
    if (m.index < pos) continue;
    if (m.index > pos) segments.push({ text: text.slice(pos, m.index) });
    segments.push({ text: text.slice(m.index, m.index + m.length), match: m });
    pos = m.index + m.length;
  }
  if (pos < text.length || segments.length === 0) segments.push({ text: text.slice(pos) });
  return segments;
}
