// The knowledge sheet's lists: a book's materials by category, each item as title, body and chapter.
import type { BookAssets } from "../../creator";

export type SheetCategory = "concepts" | "methods" | "quotes" | "scenes" | "cases";

export interface SheetItem {
  title: string;
  body?: string;
  chapter?: string;
}

export const SHEET_CATEGORIES: readonly { key: SheetCategory; label: string; count: string }[] = [
  { key: "concepts", label: "核心概念", count: "概念 " },
  { key: "methods", label: "方法", count: "方法 " },
  { key: "quotes", label: "原句金句", count: "金句 " },
  { key: "scenes", label: "读者痛点", count: "场景 " },
  { key: "cases", label: "案例", count: "案例 " },
];

const joined = (parts: (string | false | undefined)[], sep: string) => parts.filter(Boolean).join(sep) || undefined;

export function sheetItems(a: BookAssets, category: SheetCategory): SheetItem[] {
  switch (category) {
    case "concepts":
      return a.concepts.map((c) => ({ title: c.term, body: c.plain || undefined, chapter: c.chapter || undefined }));
    case "methods":
      return a.methods.map((m) => ({
        title: m.action,
        body: joined(m.steps.map((s, i) => `${i + 1}. ${s}`), "  "),
        chapter: m.chapter || undefined,
      }));
    case "quotes":
      return a.quotes.map((q) => ({ title: q.text, body: !q.verbatim ? "（转述）" : undefined, chapter: q.chapter || undefined }));
    case "scenes":
      return a.scenes.map((s) => ({ title: s.text, chapter: s.chapter || undefined }));
    case "cases":
      return a.cases.map((c) => ({ title: c.summary, body: joined([c.type && "类型：" + c.type, c.hookAt && "位置：" + c.hookAt], " · ") }));
  }
}
