// The prompts of the deep analysis: the expert's synthesis prompt and the per-chunk evidence request.
import { expertById, HARD_BANS, JSON_ONLY_RULE, SOURCE_ONLY_RULE, type ExpertId } from "../../domains";
import { BRAND } from "../../frames";

export function expertPrompt(expertId: ExpertId, title: string): string {
  const expert = expertById(expertId);
  if (!expert) throw new Error(`unknown expert: ${expertId}`);
  const skeleton = expert.sections.map((s, i) => `## ${i + 1}. ${s.title}\n${s.ask}`).join("\n\n");
  return [
    `${expert.persona}。请对《${title}》做${expert.name}式的拆解。`,
    `底层逻辑：${expert.logic}。`,
    "",
    "【输出格式】严格按下面的 Markdown 骨架输出，不要 JSON、不要用代码围栏包住全文：",
    "",
    "## 一句话论点",
    "> 一句话概括全书核心论点",
    "",
    skeleton,
    "",
    "（以上每个模块 120–200 字；能列条目的模块用「- 」列表，其余用段落。）",
    "",
    "最后追加一个流程图小节：",
    "## 框架流程图",
    "```mermaid",
    "flowchart LR",
    "  A[起点] --> B[中段] --> C[落点]",
    "```",
    "(只允许 flowchart LR 或 TD，节点 ≤ 12 个，节点标签里不要出现方括号、引号、冒号)",
    "",
    "【系统硬约束】",
    "1. 每条结论都必须以给出的原文为依据；原文没有说的，写「原文未提及，不予置评」，绝不用常识补全。",
    "2. 客观事实（数据、作品、人名、年份）后面标注【置信度：高/中/低】。",
    "3. 先写内容再下判断；不复述原文段落，不写空话套话。",
    "4. 如果只看到了部分原文，说明覆盖了多少。",
    HARD_BANS,
    `这张分析会带上 ${BRAND.product} 品牌水印分享出去，请保证内容经得起公开审视。`,
  ].join("\n");
}

/** The system prompt of one chunk's evidence list. */
export function evidencePrompt(title: string): string {
  return [
    SOURCE_ONLY_RULE.replace("《书名》", `《${title}》`),
    `你在为《${title}》的深度拆解准备证据清单。把这段原文压缩成：`,
    "- points：3–6 条关键论断，尽量用作者自己的措辞，体现论证结构，每条不超过 80 字；",
    "- quotes：0–3 句原文中最有力的句子，逐字照录，每句不超过 60 字；拿不准原文措辞时宁可不给。",
    JSON_ONLY_RULE,
    '格式：{"points": ["…"], "quotes": ["…"]}',
  ].join("\n");
}
