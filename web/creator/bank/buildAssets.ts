// The material bank built locally from a book breakdown: the sections of each chapter's Markdown read line
// by line into concepts, methods, pain scenes and argument cases, with quotes from the quote pool.
import type { AssetCase, AssetConcept, AssetMethod, AssetQuote, AssetScene, BookAssets } from "../assets/types";
import { categoryLabel, chapterName, extractSection, pickQuotes, type BreakdownChapter } from "../books";
import { splitPainTurn } from "../cards/splitPainTurn";
import { assembleAssets } from "./coverage";
import { localQuoteScore } from "./score";
import { cut, dedupeBy, dedupeKey, headKey, sectionLines } from "./text";

const TERM_SPLIT = /^(.{2,24}?)\s*[：:—\-－]\s*(.*)$/;
const ACTION_SPLIT = /^(.{2,40}?)\s*[：:]\s*(.*)$/;
const PARENS = /（[^（）]*）|\([^()]*\)/g;

function conceptOf(line: string, chapter: string): AssetConcept | null {
  const m = TERM_SPLIT.exec(line);
  const [rawTerm, rest] = m ? [m[1], m[2]] : [line.slice(0, 12), line.slice(12)];
  const term = rawTerm.replace(PARENS, "").trim();
  if (term.length < 2) return null;
  return { term: cut(term, 24), plain: cut(rest.trim(), 220), evidence: "", chapter };
}

const stepsOf = (text: string) =>
  text
    .split(/[、；;，,]/)
    .map((s) => s.replace(/^[-\s]+/, "").trim())
    .filter((s) => s.length >= 2)
    .slice(0, 6);

function methodOf(line: string, chapter: string): AssetMethod | null {
  const m = ACTION_SPLIT.exec(line);
  const action = (m ? m[1] : line.split(/[。；;]/)[0]).trim();
  if (action.length < 3) return null;
  return { action: cut(action, 40), steps: stepsOf(m ? m[2] : line), scope: chapter, chapter };
}

function sceneOf(line: string, chapter: string): AssetScene {
  const { pain, turn } = splitPainTurn(line);
  return { text: cut(pain, 160), turn: cut(turn, 120), chapter, platform: "both" };
}

const linesOf = (content: string, heading: string) => sectionLines(extractSection(content ?? "", heading));

/** The bank of a breakdown; `category` gives the book's field. */
export function buildAssets(chapters: BreakdownChapter[], category: string): BookAssets {
  const concepts: AssetConcept[] = [];
  const methods: AssetMethod[] = [];
  const scenes: AssetScene[] = [];
  const cases: AssetCase[] = [];
  for (const ch of chapters) {
    const name = chapterName(ch);
    for (const line of linesOf(ch.content, "关键概念")) {
      const c = conceptOf(line, name);
      if (c) concepts.push(c);
    }
    for (const line of linesOf(ch.content, "可操作")) {
      const m = methodOf(line, name);
      if (m) methods.push(m);
    }
    for (const line of linesOf(ch.content, "读者痛点")) if (line.length >= 4) scenes.push(sceneOf(line, name));
    for (const line of linesOf(ch.content, "论证链")) if (line.length >= 12) cases.push({ summary: cut(line, 160), type: "论证", hookAt: "正文" });
  }
  const quotes: AssetQuote[] = pickQuotes(chapters, 20).map((q) => ({ text: q.text, chapter: q.chapter, verbatim: q.verbatim, score: localQuoteScore(q.text) }));
  const first = chapters[0];
  const thesis = first ? (linesOf(first.content, "本章论点")[0] ?? "") : "";
  return assembleAssets(
    { domain: categoryLabel(category), thesis: cut(thesis, 80) },
    {
      concepts: dedupeBy(concepts, (c) => dedupeKey(c.term), 40),
      methods: dedupeBy(methods, (m) => dedupeKey(m.action), 30),
      quotes,
      scenes: dedupeBy(scenes, (s) => headKey(s.text), 20),
      cases: dedupeBy(cases, (c) => headKey(c.summary), 20),
    },
    chapters.length,
  );
}
