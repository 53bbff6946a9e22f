// A map built without a model from the book's chapters: the fallback the view shows when no better map
// exists, and what the study tools' builders start from.
import type { ChapterText } from "../../formats";
import type { MindMapDoc, MindMapNode } from "./types";

const FRONT_MATTER = /^(封面|扉页|书名页|目录|版权|版权页|版权信息|献词|cover|title\s*page|contents|table of contents|copyright|dedication)\s*$/i;
const MAX_CHAPTERS = 14;
const MAX_LINES = 3;

/** Up to three short sentences that open the chapter's text. */
function openingLines(text: string, title: string): string[] {
  const out: string[] = [];
  for (const piece of text.split(/[。！？!?\n]+/)) {
    const line = piece.replace(/\s+/g, " ").trim();
    if (line.length >= 6 && line.length <= 40 && line !== title) out.push(line);
    if (out.length === MAX_LINES) break;
  }
  return out;
}

/** The table-of-contents skeleton, or null when fewer than two usable chapters remain. */
export function tocSkeletonMindMap(title: string, chapters: ChapterText[], now = Date.now()): MindMapDoc | null {
  const usable = chapters.filter((c) => c.title.trim() !== "" && !FRONT_MATTER.test(c.title.trim()));
  if (usable.length < 2) return null;
  // the shallowest levels that hold at least two chapters make the branches
  const levels = [...new Set(usable.map((c) => c.level))].sort((a, b) => a - b);
  const depth = levels.find((lv) => usable.filter((c) => c.level <= lv).length >= 2) ?? levels[levels.length - 1];
  const picked = usable.filter((c) => c.level <= depth).slice(0, MAX_CHAPTERS);
  let n = 0;
  const id = () => `o${++n}`;
  const children: MindMapNode[] = picked.map((c) => {
    const node: MindMapNode = { id: id(), text: c.title.trim(), kind: "chapter", ref: { blockIdx: c.blockIdx }, children: [] };
    node.children = openingLines(c.text, c.title.trim()).map((line) => ({ id: id(), text: line, kind: "concept", ref: { blockIdx: c.blockIdx }, children: [] }));
    return node;
  });
  return { title, engine: "local-heuristic", generatedAt: now, root: { id: "root", text: title || "全书", kind: "root", children } };
}
