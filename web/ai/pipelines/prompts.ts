// The instructions of the knowledge pipelines and the messages they report.
import { CONCEPT_FIELD_LABELS, domainPrompt, HARD_BANS, JSON_ONLY_RULE, SOURCE_ONLY_RULE, type DomainId } from "../domains";

export const KNOWLEDGE_MESSAGES = {
  summaryJob: "AI 正在通读全书生成摘要…",
  summaryChunk: (n: number, count: number) => `AI 摘要：第 ${n} / ${count} 段`,
  summaryMerge: "AI 摘要：合成一页纸…",
  noQuestion: "原文未提及明确的核心问题",
  unstructured: "（模型未结构化返回）",
  frameworkJob: "AI 正在通读全书生成知识框架…",
  frameworkChunk: (done: number, count: number) => `AI 知识框架：通读第 ${done} / ${count} 段`,
  frameworkPartialLine: "正在通读全书合成逻辑主线…",
  frameworkMerge: "AI 知识框架：合成全局结构…",
  frameworkNoJson: "知识框架：模型返回的 JSON 结构不完整，请重试",
  frameworkEmpty: "AI 返回内容为空（0 概念 0 骨架）。可能是模型不支持严格 JSON，或输出被截断，请重试或换模型",
  noLogicLine: "原文未呈现清晰的逻辑主线",
  cardsJob: "AI 正在通读全书生成复习卡片…",
  cardsChunk: (done: number, count: number) => `AI 卡片：通读第 ${done} / ${count} 段`,
  cardsMerge: "AI 卡片：去重整理…",
} as const;

/** The labels under which the model's JSON requests are named in messages. */
export const JSON_LABELS = { frameworkChunk: "知识框架分块", framework: "知识框架", cards: "复习卡片" } as const;

export const CHUNK_SUMMARY_SYSTEM = `${SOURCE_ONLY_RULE}\n用一到两句话概括这段节选的核心内容：只写实质观点，不举例子，不写过渡语。`;

export const ONE_PAGE_SYSTEM = [
  SOURCE_ONLY_RULE,
  "根据各段概括，写出全书的「一页纸」：",
  "- question：全书要回答的唯一终极问题；",
  "- solution：作者给出的唯一答案；",
  "- bullets：三到六条纯理论要点，不写案例；",
  "三项合计不超过 320 字。",
  JSON_ONLY_RULE,
  '输出结构：{"question": "…", "solution": "…", "bullets": ["…", "…", "…"]}',
].join("\n");

export function frameworkChunkSystem(domain: DomainId): string {
  const f = CONCEPT_FIELD_LABELS[domain];
  return [
    SOURCE_ONLY_RULE,
    domainPrompt(domain, "framework"),
    "从这段节选中提取：",
    `- concepts：节选中三到六个核心概念，每个含 explain（${f.explain}）、scene（${f.scene}）、steps（${f.steps}，一到三条）；`,
    "- outline：两到五个要点标题，每个附一到三条支撑要点 points；",
    "- 有实质内容的节选至少给出三个概念（全书合成时至少五个）；",
    "- logicHint：这段节选在全书逻辑中的位置，可以为空；",
    "- **禁止整句照抄原文**，用自己的话提炼；",
    "- 每个概念写明 where：所在章节标题、「第 N 章」或节选编号。",
    HARD_BANS,
    JSON_ONLY_RULE,
    '输出结构：{"concepts": [{"term": "…", "explain": "…", "scene": "…", "steps": ["…"], "where": "…"}], "outline": [{"title": "…", "points": ["…"]}], "logicHint": "…"}',
  ].join("\n");
}

export const FRAMEWORK_SYNTHESIS_SYSTEM = [
  SOURCE_ONLY_RULE,
  "根据各段提取的候选概念和要点，合成全书的知识框架：",
  "- logicLine：用一句话写出全书的逻辑主线，例如 提出问题→底层原理→实操落地；",
  "- concepts：从候选中挑出全书五到八个核心概念，合并同义、去掉重复，每个保留通俗的解释；",
  "- outline：严格三级骨架：第一级是全书的大模块，第二级是各章要点，第三级是具体论据，用 children 嵌套。",
  JSON_ONLY_RULE,
  '输出结构：{"logicLine": "…", "concepts": [{"term": "…", "explain": "…"}], "outline": [{"title": "…", "children": [{"title": "…", "children": [{"title": "…"}]}]}]}',
].join("\n");

export function cardsChunkSystem(domain: DomainId): string {
  return [
    SOURCE_ONLY_RULE,
    domainPrompt(domain, "cards"),
    "根据这段节选出最多 4 张问答卡片。",
    HARD_BANS,
    "出题原则：",
    "1. 考理解和运用，不考「X 是什么」式的背诵；",
    "2. 每张卡片只考一个要点；",
    "3. 答案先给结论，再用一句话说明为什么，不超过 100 字。",
    JSON_ONLY_RULE,
    '输出结构：[{"front": "问题", "back": "答案"}]',
  ].join("\n");
}
