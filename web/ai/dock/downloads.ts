// The dock's download: the current tool's result for the book as a Markdown file.
import { getCachedMindMap } from "../../notes";
import { safeFileName, saveExportText } from "../../host/save";
import { repo } from "../../store";
import { latestAnalysisResult } from "../panels/analysis";
import { latestKnowledgeFramework } from "../panels/knowledge";
import { analysisMarkdown, cardsMarkdown, frameworkMarkdown, mindMapMarkdown } from "./aiDocuments";
import type { ExportableTab } from "./tabs";

export interface AiDocument {
  /** The document's name in its file name. */
  label: string;
  /** Said when the book has no such result yet. */
  missing: string;
  /** The book's result as Markdown, or null when there is none. */
  read(bookId: string, title: string): string | null;
}

/** The documents of the tools whose results can be downloaded. */
export const AI_DOCUMENTS: Record<ExportableTab, AiDocument> = {
  analysis: {
    label: "深度分析",
    missing: "还没有深度分析结果：先生成一次，再点下载",
    read: (bookId, title) => {
      const result = latestAnalysisResult(bookId);
      return result ? analysisMarkdown(title, result) : null;
    },
  },
  knowledge: {
    label: "知识框架",
    missing: "还没有知识框架结果：先生成一次，再点下载",
    read: (bookId, title) => {
      const framework = latestKnowledgeFramework(bookId);
      return framework ? frameworkMarkdown(title, framework) : null;
    },
  },
  mind: {
    label: "思维导图",
    missing: "还没有思维导图结果：先生成一次，再点下载",
    read: (bookId, title) => {
      const map = getCachedMindMap(bookId);
      return map ? mindMapMarkdown(title, map.root) : null;
    },
  },
  cards: {
    label: "复习卡片",
    missing: "还没有 AI 卡片：先生成一次，再点下载",
    read: (bookId, title) => {
      const cards = repo.listCards(bookId).filter((c) => c.origin === "ai");
      return cards.length ? cardsMarkdown(title, cards) : null;
    },
  },
};

export const DOWNLOAD_FILTER_NAME = "Quillmar AI 文档";

export interface DownloadOutcome {
  ok: boolean;
  message: string;
  path?: string;
}

const utcDate = (now: Date) => now.toISOString().slice(0, 10);

export function aiDocumentFileName(title: string, label: string, now = new Date()): string {
  return `${safeFileName(title)}_${label}_${utcDate(now)}.md`;
}

export async function downloadAiDocument(tab: ExportableTab, bookId: string, title: string): Promise<DownloadOutcome> {
  const doc = AI_DOCUMENTS[tab];
  const text = doc.read(bookId, title);
  if (text === null) return { ok: false, message: doc.missing };
  const saved = await saveExportText(aiDocumentFileName(title, doc.label), text, DOWNLOAD_FILTER_NAME, "md");
  if (saved.canceled) return { ok: false, message: "已取消保存" };
  if (!saved.ok || !saved.target) return { ok: false, message: saved.error || "保存失败" };
  return { ok: true, message: (saved.fallback ? "已下载：" : "已保存：") + saved.target, path: saved.target };
}
