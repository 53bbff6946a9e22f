// Ask-the-book with a model: the prompt that makes the model answer as the author from the retrieved
// passages only, and the answer, which falls back to the local one whenever the model cannot be used.
import { getAiEngine } from "../../engines";
import { ANSWER_STYLES, domainPrompt, isDomainId } from "../../domains";
import { localAnswerOf, QA_LIMITS, searchSegments, type BookIndex, type QaAnswer } from "./search";

export const QA_NOTES = {
  nothingFound: "书里没检索到相关内容，已用本地回答",
  noModel: "未启用外部模型，已用本地回答",
  modelFailed: (message: string) => `外部模型调用失败（${message}），已用本地回答`,
  emptyReply: "模型没有返回内容",
} as const;

export function buildAskPrompt(passages: readonly string[], question: string, bookTitle: string, domain?: string, assetHint?: string) {
  const labelled = passages.map((p, i) => `【片段${i + 1}】${p}`).join("\n\n");
  const lines = [
    `你现在是《${bookTitle}》的作者本人。`,
    "请基于下面提供的书摘片段回答读者的问题。",
    "规则：",
    "1. 必须给出你的回答在原文中的依据——引用原文的一句话或一段话作为证据，并用【片段N】标注来源。",
    "2. 如果原文中没有提到相关问题，直接回答「原书未提及，我不予编造」，不要猜测、不要引入书外的知识或案例。",
    "3. 回答的语气要符合原书作者的口吻，用简体中文，直接给答案，不要复述问题。",
  ];
  if (domain && isDomainId(domain)) {
    const style = ANSWER_STYLES[domain];
    lines.push(`4. ${domainPrompt(domain, "ask")}`, `5. ${style.name}：${style.rule}`);
  }
  if (assetHint) lines.push(`（背景：这本书已拆成知识库，概要如下，可在回答时参考，但引用仍需标注【片段N】：\n${assetHint}）`);
  return { system: lines.join("\n"), user: `书摘片段：\n\n${labelled}\n\n读者的问题：${question}` };
}

export interface AskBookOptions {
  k?: number;
  /** "local" asks for the local answer only, without a note when nothing is found. */
  source?: "local" | "provider";
  category?: string;
  assetHint?: string;
}

export interface AskBookResult {
  answer: QaAnswer;
  model?: string;
  fallbackNote?: string;
}

export async function askBook(index: BookIndex, question: string, bookTitle: string, options: AskBookOptions = {}): Promise<AskBookResult> {
  const hits = searchSegments(index, question, options.k ?? QA_LIMITS.passages);
  const local = localAnswerOf(index, question, hits);
  if (!hits.length) return options.source === "local" ? { answer: local } : { answer: local, fallbackNote: QA_NOTES.nothingFound };
  const engine = getAiEngine();
  if (!engine?.ask) return { answer: local, fallbackNote: QA_NOTES.noModel };
  const contexts = hits.map((h) => h.segment.text);
  const { system, user } = buildAskPrompt(contexts, question, bookTitle, options.category, options.assetHint);
  try {
    const text = (await engine.ask(system, user)).trim();
    const answer: QaAnswer = {
      question,
      mode: "external-model",
      text,
      citations: local.citations,
      matchedTerms: [],
      contexts,
      insufficient: !text,
      ...(text ? {} : { reason: QA_NOTES.emptyReply }),
    };
    return { answer, model: engine.name };
  } catch (e) {
    return { answer: local, fallbackNote: QA_NOTES.modelFailed(e instanceof Error ? e.message : String(e)) };
  }
}

/** The background lines a cached analysis of the book gives the model; "" without one. */
export function assetHintOf(assets: unknown): string {
  if (!assets || typeof assets !== "object") return "";
  const a = assets as { coordinate?: { domain?: unknown; thesis?: unknown }; concepts?: unknown; quotes?: unknown };
  const list = (v: unknown, n: number, field: string) =>
    (Array.isArray(v) ? v : [])
      .slice(0, n)
      .map((x) => (x && typeof x === "object" ? (x as Record<string, unknown>)[field] : undefined))
      .filter((x): x is string => typeof x === "string" && x !== "");
  const domain = typeof a.coordinate?.domain === "string" ? a.coordinate.domain : "";
  const thesis = typeof a.coordinate?.thesis === "string" ? a.coordinate.thesis : "";
  const lines = [`领域：${domain}`];
  if (thesis) lines.push(`核心论点：${thesis}`);
  lines.push(`核心概念：${list(a.concepts, 8, "term").join("、")}`, `代表金句：${list(a.quotes, 3, "text").join("；")}`);
  return lines.join("\n");
}
