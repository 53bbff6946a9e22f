// The words of the ask-the-book panel.

export const QA_TEXTS = {
  emptyTitle: "问一句「书里怎么说的」",
  emptyNote: (title: string) => `回答只从《${title}》原文检索。找不到就直说，不编。`,
  samples: ["这一章的核心概念是什么？", "作者为什么认为会有代价？", "这里给出了什么例子？"],
  searching: "正在检索书里的内容…",
  done: "回答已生成",
  typing: "正在检索",
  requestFailed: (m: string) => `请求失败：${m}`,
  generateFailed: (m: string) => `生成失败：${m}`,
  nothing: "书里没有检索到相关内容。",
  retryHint: '检索不到就不给"看起来像"的答案，换个更贴近书里用词的说法再试。',
  source: "原文",
  jump: "回原文",
  contexts: (open: boolean, n: number) => `${open ? "收起" : "查看"}发给模型的原文片段（${n} 段）`,
  localMode: "本地检索式作答",
  modelMode: "模型作答",
  citedCount: (n: number) => ` · 引用 ${n} 处`,
  modelTip: (name: string) => `已用「${name}」作答（引用位置来自本地检索，不采信模型给的位置）`,
  placeholder: "问这本书…",
  send: "发送",
} as const;
