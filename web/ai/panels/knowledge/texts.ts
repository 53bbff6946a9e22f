// The knowledge panel's texts.
export const KNOWLEDGE_TEXTS = {
  signIn: "登录账号即可生成知识框架。",
  toCreator: "去拆解这本书",
  done: " 已完成",
  failedTitle: "AI 请求失败",
  retry: "重试",
  failedReport: (message: string) => `生成失败：${message}`,
  logTag: "[知识框架] AI 生成失败：",
  summary: "一句话总结",
  logicLine: "全书逻辑主线",
  concepts: (n: number) => `核心概念（${n}）`,
  noConcepts: "模型未给出概念",
  outline: (n: number) => `全书骨架（${n} 个节点）`,
  regenerate: "重新生成",
} as const;
