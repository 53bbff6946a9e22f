// The settings page's pages, their titles, and the values the root rows show.

export type SettingsPageId = "root" | "account" | "style" | "drafts" | "metrics" | "assets" | "storage" | "marks" | "about" | "privacy";

export const PAGE_TITLES: Record<SettingsPageId, string> = {
  root: "",
  account: "AI 与账号",
  style: "博主风格",
  drafts: "发布草稿箱",
  metrics: "数据复盘",
  assets: "内容资产库",
  storage: "存储空间",
  marks: "笔记划线",
  about: "关于 Quillmar",
  privacy: "隐私说明",
};

export const PRODUCT_NAME = "Quillmar";
export const PRODUCT_SLOGAN = "读进去，也写得出来";
export const OFFICIAL_SITE = "quillmar.app";

/** The drafts row: empty without drafts, the due ones when any are due, else all of them. */
export function draftsValue(counts: { total: number; due: number }): string {
  if (counts.total <= 0) return "";
  return counts.due > 0 ? `${counts.due} 条待发` : `${counts.total} 条`;
}

export function metricsValue(entries: number): string {
  return entries > 0 ? `${entries} 篇` : "";
}

export function cleanupMessage(removed: number): string {
  return removed > 0 ? `已清理 ${removed} 项无效数据` : "没有可清理的无效数据";
}
