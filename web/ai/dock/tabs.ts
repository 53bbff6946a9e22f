// The dock's tabs in their order, with what the head shows for each; which of them can be exported;
// the creator tab's work views.
export type DockTabKey = "library" | "analysis" | "mind" | "knowledge" | "cards" | "qa" | "creator" | "account" | "style";
export type CreatorView = "studio" | "calendar" | "assets";

export interface DockTabInfo {
  key: DockTabKey;
  label: string;
  name: string;
  subtitle: string;
  /** Listed under "设置" at the bottom of the tab list. */
  settings?: boolean;
}

export const DOCK_TABS: readonly DockTabInfo[] = [
  { key: "library", label: "知识库", name: "知识库", subtitle: "拆书素材总览" },
  { key: "analysis", label: "深度分析", name: "深度分析", subtitle: "元问题重构" },
  { key: "mind", label: "思维导图", name: "思维导图", subtitle: "结构可视化" },
  { key: "knowledge", label: "知识框架", name: "知识框架", subtitle: "核心概念骨架" },
  { key: "cards", label: "复习卡片", name: "复习卡片", subtitle: "间隔重复记忆" },
  { key: "qa", label: "问书", name: "问书", subtitle: "原文定位作答" },
  { key: "creator", label: "博主创作", name: "博主创作", subtitle: "多平台创作" },
  { key: "account", label: "账号设置", name: "账号设置", subtitle: "登录与云同步", settings: true },
  { key: "style", label: "风格设置", name: "风格设置", subtitle: "博主风格档案", settings: true },
];

export const CREATOR_VIEWS: readonly { key: CreatorView; label: string }[] = [
  { key: "studio", label: "创作工作台" },
  { key: "calendar", label: "发布日历" },
  { key: "assets", label: "资产库" },
];

export type ExportableTab = "analysis" | "knowledge" | "cards" | "mind";
export const EXPORTABLE_TABS: readonly DockTabKey[] = ["analysis", "knowledge", "cards", "mind"];

export const isExportable = (key: DockTabKey | null): key is ExportableTab => key !== null && EXPORTABLE_TABS.includes(key);

export function tabInfo(key: DockTabKey): DockTabInfo {
  return DOCK_TABS.find((t) => t.key === key)!;
}

export const isDockTab = (key: unknown): key is DockTabKey => DOCK_TABS.some((t) => t.key === key);
