// The five top-level views of the shell and what the top bar shows for each.

export type View = "shelf" | "store" | "plaza" | "stats" | "deconstruct";
export const VIEWS: readonly View[] = ["shelf", "store", "plaza", "stats", "deconstruct"];

export const SCENES: readonly { key: View; label: string }[] = [
  { key: "shelf", label: "书架" },
  { key: "store", label: "书城" },
  { key: "plaza", label: "广场" },
];

export const SEARCH_PLACEHOLDERS: Partial<Record<View, string>> = {
  shelf: "搜索书名…",
  store: "搜索书城…",
  plaza: "搜索摘录…",
};

export type { StudyTask } from "../reader";

export function emptySearchTexts(): Record<View, string> {
  return { shelf: "", store: "", plaza: "", stats: "", deconstruct: "" };
}
