// Argument images planned by the model: the point is fixed as the pool's first sentence, the model picks
// its supporters by index and writes a reading for each; any answer that breaks the contract falls back to
// the local plan, so every red sentence on the images is the book's own.
import type { AssetQuote, BookAssets } from "../assets/types";
import { cloudChat } from "../../ai/cloud";
import { parseJsonReply, type Copy } from "../platforms";
import { argumentPool, buildArgumentInput, withSource, type ArgumentImageInput } from "./argumentLocal";
import { sameArgument } from "./argumentQuotes";

export interface ArgumentImagePlan {
  input: ArgumentImageInput;
  usedAI: boolean;
  /** the line of argument in one sentence; only from the model */
  thread?: string;
  /** one hook line per paragraph, or none */
  headlines: string[];
}

const BODY_MIN = 40;
const BODY_MAX = 160;
const HEADLINE_MAX = 18;

export const ARGUMENT_PLAN_PROMPT = [
  "你是严谨的读书内容编辑，为一组报纸评论风格的论证图选句、写解读。",
  "方案甲·单主线贯通 · 论证结构：",
  "1. 标题（论点）已固定为 pool[0]，不要更改。",
  "2. 从原书原话候选池中挑 1~3 句真正支撑这个论点的句子（quoteRefs），按论证顺序排列；不要凑数，宁可只出一张卡，也不要放松散的句子。",
  "3. 论据必须与标题共享关键词、沿着同一条论证主线，不得跳到无关章节。",
  "4. 为每个论据写一段解读（bodies，约 110~150 字）：说明它如何支撑论点、在论证链中处于哪一环。",
  "5. 用一句话概括整条论证主线（thread）。",
  "6. 为每个论据写一条小红书风格的钩子标题（headlines，每条不超过 16 字），数量与论据相同。",
  "7. 红字必须逐字取自候选池，只用下标引用，不得改写、不得新增原话。",
  '只输出 JSON：{"thread":"…","quoteRefs":[2,5],"bodies":["…","…"],"headlines":["…","…"]}',
  "quoteRefs 为互不相同的整数下标，不能是 0，必须在候选池范围内；bodies 每段 40~160 字。不要解释，不要 markdown 围栏。",
].join("\n");

type PlanCopy = Pick<Copy, "title" | "body" | "tags" | "cardSeed">;

const dash = (s: string | undefined) => (s ?? "").trim() || "—";

/** The material and the pool, as the model reads them. */
export function argumentUserMessage(assets: BookAssets, pool: AssetQuote[], book: string, author: string, copy?: PlanCopy | null): string {
  const lines = [
    `书名：《${book || "未知"}》  作者：${author || "佚名"}`,
    `全书坐标：领域=${dash(assets.coordinate?.domain)}；核心命题=${dash(assets.coordinate?.thesis)}`,
    "",
    "【概念库 concepts】（term=概念词｜plain=大白话｜evidence=原书原话｜chapter=出处）",
    ...assets.concepts.slice(0, 16).map((c, i) => `${i + 1}. [${dash(c.chapter)}] ${dash(c.term)}｜${dash(c.plain)}｜${dash(c.evidence)}`),
    "",
    "【方法库 methods】（action=动作｜steps=步骤｜scope=适用｜chapter=出处）",
    ...assets.methods.slice(0, 16).map((m, i) => `${i + 1}. [${dash(m.chapter)}] ${dash(m.action)}｜${dash(m.steps.join("；"))}｜${dash(m.scope)}`),
    "",
    "【场景/痛点库 scenes】（text=场景｜turn=破局｜chapter=出处）",
    ...assets.scenes.slice(0, 14).map((s, i) => `${i + 1}. [${dash(s.chapter)}] ${dash(s.text)}${(s.turn ?? "").trim() ? ` → ${s.turn.trim()}` : ""}`),
    "",
    "【原书原话候选池 quotes】（下标从 0 起，text=原话｜chapter=出处｜score=评分，须逐字引用）",
    ...pool.map((q, i) => `${i}. [${dash(q.chapter)}] ${q.text}（评分 ${q.score?.total ?? 0}）`),
    "",
    `标题已固定为 pool[0]：${pool[0].text}（${dash(pool[0].chapter)}）。`,
    "请从候选池中再挑 1~3 句真正支撑它的论据，按论证顺序排列。",
  ];
  if (copy && ((copy.title ?? "").trim() || (copy.body ?? "").trim()))
    lines.push(
      "",
      `【当前选中的文案】标题：《${copy.title ?? ""}》｜正文：${(copy.body ?? "").slice(0, 200)}`,
      "请围绕这篇文案的论点组织「论点—论据」结构，不要跑到无关章节或其他书。",
    );
  return lines.join("\n");
}

interface ParsedPlan {
  refs: number[];
  bodies: string[];
  headlines: string[];
  thread: string;
}

function refOf(v: unknown): number | null {
  if (typeof v === "number" && Number.isFinite(v)) return Math.trunc(v);
  if (typeof v === "string" && /^\s*-?\d+\s*$/.test(v)) return Number(v.trim());
  return null;
}

/** The model's plan checked against the pool, or null when any part breaks the contract. */
export function parseArgumentPlan(reply: string, pool: Pick<AssetQuote, "text" | "chapter">[]): ParsedPlan | null {
  const raw = parseJsonReply(reply ?? "");
  if (!raw) return null;
  const { quoteRefs, bodies } = raw;
  if (!Array.isArray(quoteRefs) || !Array.isArray(bodies) || quoteRefs.length !== bodies.length || quoteRefs.length < 1 || quoteRefs.length > 3) return null;
  const refs: number[] = [];
  for (const v of quoteRefs) {
    const ref = refOf(v);
    if (ref === null || ref < 1 || ref > pool.length - 1 || refs.includes(ref) || !sameArgument(pool[0], pool[ref])) return null;
    refs.push(ref);
  }
  const texts: string[] = [];
  for (const b of bodies) {
    const body = typeof b === "string" ? b.trim() : "";
    if (body.length < BODY_MIN) return null;
    texts.push(body.slice(0, BODY_MAX));
  }
  const heads = Array.isArray(raw.headlines) ? raw.headlines.map((h) => (typeof h === "string" ? h.trim() : "")) : [];
  const headlines = heads.length === refs.length && heads.every((h) => h && h.length <= HEADLINE_MAX) ? heads : [];
  return { refs, bodies: texts, headlines, thread: typeof raw.thread === "string" ? raw.thread.trim() : "" };
}

/** The argument images' plan: the model's when it answers within the contract, else the local one. Never fails. */
export async function planArgumentImages(
  assets: BookAssets | null | undefined,
  book: string,
  author: string,
  signal?: AbortSignal,
  copy?: PlanCopy | null,
): Promise<ArgumentImagePlan> {
  const local: ArgumentImagePlan = { input: buildArgumentInput(assets, book, author, copy), usedAI: false, headlines: [] };
  const pool = assets ? argumentPool(assets, copy) : [];
  if (!assets || pool.length < 2) return local;
  let reply: string;
  try {
    reply = await cloudChat(ARGUMENT_PLAN_PROMPT, argumentUserMessage(assets, pool, book, author, copy), undefined, { maxTokens: 4096, temperature: 0.6, signal });
  } catch {
    return local;
  }
  const plan = parseArgumentPlan(reply, pool);
  if (!plan) return local;
  const title = pool[0];
  const input = withSource(
    { title: title.text, titleChapter: title.chapter, paragraphs: plan.refs.map((ref, i) => ({ quote: pool[ref].text, body: plan.bodies[i], chapter: pool[ref].chapter })) },
    book,
    author,
  );
  const out: ArgumentImagePlan = { input, usedAI: true, headlines: plan.headlines };
  if (plan.thread) out.thread = plan.thread;
  return out;
}
