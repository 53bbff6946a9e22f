// Tolerant readers of the JSON a model returns: key names vary from model to model and from run to run,
// so every field is looked up under the names models are seen to use.
import type { FrameworkConcept, OutlineNode } from "./types";

export const TERM_KEYS = ["term", "name", "title", "concept", "概念", "术语", "word", "label"];
export const EXPLAIN_KEYS = ["explain", "definition", "desc", "description", "meaning", "解释", "定义", "说明", "content"];
export const SCENE_KEYS = ["scene", "usage", "when", "适用场景", "场景", "作用", "principle", "原理", "logic"];
export const PLACE_KEYS = ["where", "location", "chapter", "位置", "章节", "出处"];
export const OUTLINE_TITLE_KEYS = ["title", "name", "text", "heading", "point", "标题", "要点"];
export const LOGIC_LINE_KEYS = ["logicLine", "logic", "主线", "logic_line"];

const MAX_OUTLINE_DEPTH = 3;

type Dict = Record<string, unknown>;

export const isDict = (v: unknown): v is Dict => typeof v === "object" && v !== null && !Array.isArray(v);
const isText = (v: unknown): v is string => typeof v === "string" && v.trim() !== "";

function keyedField(value: Dict, keys: readonly string[]): string {
  for (const key of keys) {
    const v = value[key];
    if (isText(v)) return v.trim();
    if (typeof v === "number" && Number.isFinite(v)) return String(v);
    if (Array.isArray(v) && isText(v[0])) return v[0].trim();
  }
  return "";
}

/**
 * The first usable value under one of the keys, as trimmed text; failing all keys, the object's only text
 * value; "" when there is none.
 */
export function pickField(value: unknown, keys: readonly string[]): string {
  if (!isDict(value)) return typeof value === "string" ? value.trim() : "";
  const found = keyedField(value, keys);
  if (found) return found;
  const texts = Object.values(value).filter(isText);
  return texts.length === 1 ? texts[0].trim() : "";
}

/** The non-blank texts of a list, trimmed. */
export function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter(isText).map((s) => s.trim()) : [];
}

function conceptOf(item: Dict): FrameworkConcept | null {
  const term = pickField(item, TERM_KEYS).slice(0, 40);
  if (!term) return null;
  // an object's only text is its term: the other fields are read by their keys alone, or each of them
  // would repeat the term
  const concept: FrameworkConcept = { term, explain: keyedField(item, EXPLAIN_KEYS) };
  const scene = keyedField(item, SCENE_KEYS);
  if (scene) concept.scene = scene;
  const steps = textList(Array.isArray(item.steps) ? item.steps : item.actions).slice(0, 3);
  if (steps.length) concept.steps = steps;
  const where = keyedField(item, PLACE_KEYS);
  if (where) concept.where = where;
  return concept;
}

/** Concepts from a list of items, or from an object read as term → explanation. */
export function normaliseConcepts(value: unknown): FrameworkConcept[] {
  const out: FrameworkConcept[] = [];
  if (Array.isArray(value)) {
    for (const item of value) {
      if (isText(item)) out.push({ term: item.trim().slice(0, 30), explain: "" });
      else if (isDict(item)) {
        const c = conceptOf(item);
        if (c) out.push(c);
      }
    }
  } else if (isDict(value)) {
    for (const [key, v] of Object.entries(value)) {
      const term = key.trim().slice(0, 40);
      if (!term) continue;
      out.push({ term, explain: isDict(v) ? pickField(v, EXPLAIN_KEYS) : typeof v === "string" ? v.trim() : "" });
    }
  }
  return out;
}

function outlineNode(title: string, points: string[], children: OutlineNode[]): OutlineNode {
  return children.length ? { title, points, children } : { title, points };
}

/** An outline of at most three levels, from a list of items or an object read as title → children. */
export function normaliseOutline(value: unknown, depth = 1): OutlineNode[] {
  if (depth > MAX_OUTLINE_DEPTH) return [];
  const out: OutlineNode[] = [];
  if (Array.isArray(value)) {
    for (const item of value) {
      if (isText(item)) out.push({ title: item.trim(), points: [] });
      else if (isDict(item)) {
        const title = pickField(item, OUTLINE_TITLE_KEYS);
        if (!title) continue;
        const points = textList(Array.isArray(item.points) ? item.points : item.items);
        out.push(outlineNode(title, points, normaliseOutline(item.children ?? item.sub, depth + 1)));
      }
    }
  } else if (isDict(value)) {
    for (const [key, v] of Object.entries(value)) {
      const title = key.trim();
      if (title) out.push(outlineNode(title, [], normaliseOutline(v, depth + 1)));
    }
  }
  return out;
}

/** Keeps the first item of every key, compared with all white space removed. */
export function dedupeBy<T>(items: readonly T[], key: (item: T) => string): T[] {
  const seen = new Set<string>();
  return items.filter((item) => {
    const k = key(item).replace(/\s+/g, "");
    if (seen.has(k)) return false;
    seen.add(k);
    return true;
  });
}

export const dedupeConcepts = (concepts: readonly FrameworkConcept[]) => dedupeBy(concepts, (c) => c.term);
