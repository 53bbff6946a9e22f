// The deep analysis of a book by one of the four analysis experts.
import type { ExpertId } from "../../domains";

export interface AnalysisSection {
  title: string;
  content?: string;
  /** at most 8 */
  items?: string[];
}

export interface ExpertAnalysis {
  engine: ExpertId;
  /** the expert's scope before its first " / ", such as "文学" */
  bookType: string;
  confidence: "高" | "中" | "低";
  coreThesis: string;
  sections: AnalysisSection[];
  /** Mermaid flowchart code, or "" */
  mermaidCode: string;
  at: number;
}

/** Limits of the deep analysis (tests shorten the task interval). */
export const DEEP_LIMITS = {
  sampledChunks: 6,
  workers: 3,
  chunkChars: 3_500,
  evidenceChars: 20_000,
  uploadChars: 700_000,
  sectionItems: 8,
  fallbackChars: 4_000,
  cloudFallbackChars: 6_000,
  taskIntervalMs: 2_000,
};

export const DEEP_MSG = {
  localJob: "AI 正在通读全书…",
  evidenceLabel: "证据清单",
  evidenceSkipped: "[深度分析] 证据段失败，已跳过：",
  evidenceRead: (done: number, count: number) => `AI 拆解：通读第 ${done} / ${count} 段`,
  synthesis: "AI 拆解：按专家视角合成结论…",
  unparsable: "模型返回的内容无法解析成分析稿，请重试或换一个模型",
  noText: "这本书还没提取到正文（可能在提取中，或是无文字层的扫描版 PDF），请稍后重试",
  cloudJob: "正在上传到云端…",
  connecting: "正在连接云端…",
  joined: "发现同一本书的进行中任务，正在接上…",
  accepted: (chapters: number) => `云端已接单（共 ${chapters} 章）`,
  working: "云端处理中…",
  chapterDone: (n: number) => `第 ${n} 章完成`,
  progress: (current: number, total: number) => `已拆解 ${current}/${total} 章`,
  cloudDone: "云端拆解完成",
  cloudEmpty: "云端没有返回内容，请稍后重试",
  chapterErrors: "[云端拆解] 部分章节失败：",
} as const;
