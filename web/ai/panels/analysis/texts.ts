// What the analysis view says.

export const ANALYSIS_TEXTS = {
  noText: "正文还没提取好（若是扫描版 PDF 则无文字层），请稍后重试",
  failed: (message: string) => `AI 请求失败：${message}`,
  failedReport: (message: string) => `生成失败：${message}`,
  failedTitle: "AI 请求失败",
  retry: "重试",
  doneReport: "拆解完成",
  done: " 已完成",
  logTag: "[深度分析] AI 生成失败：",
  connecting: "正在连接模型，准备生成…",
  slow: "AI 响应较慢，正在继续接收内容…",
  signIn: "登录账号即可拆解。",
  signInDeep: "登录账号即可深读。",
  assetsTag: "拆书素材已就绪",
  counts: (c: { concepts: number; methods: number; quotes: number; scenes: number; cases: number }) =>
    [`概念 ${c.concepts}`, `方法 ${c.methods}`, `金句 ${c.quotes}`, `场景 ${c.scenes}`, `案例 ${c.cases}`].join(" · "),
  assetsHint: (persona: string) => `这些是拆书时顺手留下的写稿素材；这一页是「${persona}」视角的深度文章，四个引擎各写各的。`,
  deepRead: (name: string) => `用「${name}」深读一次`,
  viewAssets: "查看拆书素材",
  modules: (n: number) => `输出 ${n} 个模块。`,
  start: "开始拆解",
  creatorHint: "写稿请先拆解一次。",
  toCreator: "去拆解",
  confidence: (bookType: string, confidence: string) => `${bookType} · 置信度 ${confidence}`,
  thesis: "一句话论点",
  chart: "框架流程图",
  regenerate: "重新生成（AI 深度版）",
} as const;

/** Milliseconds before the waiting line says the model is slow. */
export const SLOW_AFTER_MS = 20_000;
export const DONE_FLASH_MS = 4_000;
/** The widest flow-chart node, in pixels. */
export const CHART_NODE_MAX_W = 150;
