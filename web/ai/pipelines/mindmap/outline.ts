// The map the viewer shows when no model is used: the table of contents, each chapter with its first
// substantial lines; a book of one chapter is cut into parts by its paragraphs.
import type { ChapterText } from "../../../formats";
import type { MindMapDoc, MindMapNode } from "../../../notes/mindmap";
import { clipLabel } from "./draft";

const SKIPPED_TITLES = new Set(["封面", "版权", "目录", "扉页", "书名页", "前言页", "空白页"]);
const MIN_LINE = 12;
const MAX_SECTIONS = 14;
const LINES_PER_SECTION = 3;
const PARAGRAPHS_PER_PART = 6;
const MAX_PARTS = 8;
const PUNCTUATION_ONLY = /^[\d\s.、,，;；:：()（）·\-—_]*$/;

interface Section {
  title: string;
  text: string;
  blockIdx?: number;
}

const collapse = (s: string) => s.replace(/\s+/g, " ").trim();

function partsOfOne(chapter: Section): Section[] {
  const paras = chapter.text
    .split("\n")
    .map(collapse)
    .filter((p) => p.length >= MIN_LINE);
  const parts = Math.min(MAX_PARTS, Math.max(2, Math.ceil(paras.length / PARAGRAPHS_PER_PART)));
  if (paras.length < parts) return [chapter];
  const size = Math.ceil(paras.length / parts);
  return Array.from({ length: parts }, (_, i) => {
    const group = paras.slice(i * size, (i + 1) * size);
    return {
      title: group.length ? clipLabel(group[0], 18) : `第 ${i + 1} 部分`,
      text: group.join("\n"),
      blockIdx: chapter.blockIdx,
    };
  });
}

function leadLines(text: string): string[] {
  const seen = new Set<string>();
  for (const raw of text.split("\n")) {
    const line = collapse(raw);
    if (line.length < MIN_LINE || PUNCTUATION_ONLY.test(line)) continue;
    seen.add(line);
    if (seen.size === LINES_PER_SECTION) break;
  }
  return [...seen].map((line) => clipLabel(line, 42));
}

export function buildOutlineMindMap(title: string, chapters: readonly ChapterText[], now = Date.now()): MindMapDoc | null {
  const kept: Section[] = chapters
    .map((c) => ({ title: collapse(c.title), text: c.text.trim(), blockIdx: c.blockIdx }))
    .filter((c) => c.title !== "" && !SKIPPED_TITLES.has(c.title));
  if (!kept.length) return null;
  const sections = kept.length === 1 ? partsOfOne(kept[0]) : kept;
  if (sections.length < 2) return null;
  const children: MindMapNode[] = sections.slice(0, MAX_SECTIONS).map((s, i) => {
    const id = `o${i + 1}`;
    const ref = s.blockIdx !== undefined ? { ref: { blockIdx: s.blockIdx } } : {};
    return {
      id,
      text: s.title,
      kind: "chapter",
      ...ref,
      children: leadLines(s.text).map((line, j) => ({ id: `${id}_${j + 1}`, text: line, kind: "concept", ...ref, children: [] })),
    };
  });
  return { title, engine: "local-heuristic", generatedAt: now, root: { id: "root", text: title, kind: "root", children } };
}
