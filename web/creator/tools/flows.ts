// What the creator tools panel offers: two guided flows and five single tools, each with where it leads.
import type { IconName } from "../../ui/Icon";

/** Where a flow or tool leads: the quick studio, the export dialog (tab and platform) or the batch panel. */
export type ToolTarget = { kind: "studio" } | { kind: "export"; tab: string; platform?: string } | { kind: "batch" };

export interface CreatorFlow {
  id: "studio" | "notes";
  tag: string;
  name: string;
  desc: string;
  steps: readonly string[];
  hot?: boolean;
  target: ToolTarget;
}

export interface CreatorTool {
  id: "wechat" | "compliance" | "quotes" | "longimg" | "batch";
  name: string;
  desc: string;
  icon: IconName;
  target: ToolTarget;
}

const platformTab = (platform?: string): ToolTarget => ({ kind: "export", tab: "platform", platform });

export const CREATOR_FLOWS: readonly CreatorFlow[] = [
  {
    id: "studio",
    tag: "最省事",
    name: "一本书 → 小红书图文",
    desc: "给一本书，自动拆解、挑金句、写文案、排版出图",
    steps: ["深度拆解", "挑金句", "写文案", "出图"],
    hot: true,
    target: { kind: "studio" },
  },
  {
    id: "notes",
    tag: "零成本",
    name: "划线笔记 → 小红书图文",
    desc: "读你划过的线，整理成图文并继续精修",
    steps: ["读划线", "整理成稿", "编辑合规", "出图"],
    target: platformTab("xiaohongshu"),
  },
];

export const CREATOR_TOOLS: readonly CreatorTool[] = [
  { id: "wechat", name: "公众号排版", desc: "Markdown 长文，粘贴即出", icon: "book", target: platformTab("wechat") },
  { id: "compliance", name: "合规自检", desc: "广告法 / 极限词 / 敏感表述扫描", icon: "shield", target: platformTab() },
  { id: "quotes", name: "金句卡片", desc: "划线一键生成可发朋友圈的卡片", icon: "chat", target: platformTab() },
  { id: "longimg", name: "长图", desc: "把笔记拼成可滑动的长图", icon: "receipt", target: platformTab() },
  { id: "batch", name: "批量拆书", desc: "一次选多本，排队 AI 拆书", icon: "layers", target: { kind: "batch" } },
];
