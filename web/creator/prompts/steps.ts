// The steps of the quick 小红书 studio, in order.

export interface CreatorStep {
  id: "pick" | "digest" | "quote" | "copy" | "render";
  no: number;
  title: string;
  hint: string;
}

export const CREATOR_STEPS: readonly CreatorStep[] = [
  { id: "pick", no: 1, title: "选一本书", hint: "从书架挑一本要做的书" },
  { id: "digest", no: 2, title: "深度拆解", hint: "云端逐章拆解：论点 + 原句 + 读者痛点" },
  { id: "quote", no: 3, title: "挑出金句", hint: "只认原书原句；转述句会标出来" },
  { id: "copy", no: 4, title: "写小红书文案", hint: "先规划 5 条系列选题，再逐条成稿" },
  { id: "render", no: 5, title: "排版出图", hint: "封面 + 金句卡 + 长图，本地渲染可反复改" },
];
