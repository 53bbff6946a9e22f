// How relevant a sentence of the book is to a copy: bigram TF-IDF over the material bank, the share of the
// sentence made of the copy's terms, and the theme clusters both touch.
import type { BookAssets } from "../assets/types";
import { contentBigrams } from "../books";
import type { Copy } from "../platforms";
import { plainPairs } from "./bigrams";

export const THEME_CLUSTERS: string[][] = [
  "婚姻 亲密关系 伴侣 夫妻 爱人 另一半 对方 关系 感情 两性",
  "循环 重复 旧有模式 模式 剧本 重演 轮回 老路 同样 又一次",
  "疲惫 消耗 内耗 累 无力 枯竭 撑不住 耗尽 心累 倦",
  "改变 更新 调整 修正 转变 打破 走出 重建 不一样 换",
  "责任 承担 归因 指责 怪 错 推卸 负责 反省 承担",
  "成长 自我 认知 觉察 看见 理解 边界 课题 修行 内在",
  "沟通 表达 开口 说话 倾听 对话 坦诚 感受 需求 请求",
  "工作 职场 公司 老板 同事 升职 绩效 加班 离职 职业",
  "金钱 财富 理财 投资 收入 消费 存钱 复利 资产 负债",
  "教育 学习 孩子 父母 家庭 学校 成绩 成长 教养 亲子",
  "选择 决策 判断 取舍 机会 成本 风险 确定 不确定 权衡",
  "情绪 焦虑 恐惧 愤怒 委屈 羞耻 压力 抑郁 不安 失控",
].map((line) => line.split(" "));

/** The indexes of the clusters the text touches. */
export const clustersOf = (text: string) => THEME_CLUSTERS.flatMap((words, i) => (words.some((w) => text.includes(w)) ? [i] : []));

export interface CopyProfile {
  text: string;
  terms: Set<string>;
  clusters: number[];
}

const collapse = (s: string) => (s ?? "").replace(/\s+/g, " ").trim();

/** The copy as a profile: its title twice, the tags that share a bigram with it, and the body's head. */
export function buildCopyProfile(copy: Pick<Copy, "title" | "body" | "tags">): CopyProfile {
  const title = collapse(copy.title);
  const body = collapse(copy.body);
  const own = contentBigrams(`${title} ${body}`);
  const tags = (copy.tags ?? []).filter((t) => [...contentBigrams(t)].some((b) => own.has(b)));
  const text = [title, title, ...tags, Array.from(body).slice(0, 240).join("")].join(" ");
  return { text, terms: contentBigrams(text), clusters: clustersOf(text) };
}

export interface IdfModel {
  idf: Map<string, number>;
  /** the weight of a bigram found in no document */
  unseen: number;
  vectors: Map<string, Map<string, number>>;
}

/** The texts of the bank the model is built on: one per scene, concept, method and quote. */
export function bankDocuments(assets: Pick<BookAssets, "scenes" | "concepts" | "methods" | "quotes">): string[] {
  return [
    ...assets.scenes.map((s) => `${s.text} ${s.turn}`),
    ...assets.concepts.map((c) => `${c.term} ${c.plain} ${c.evidence}`),
    ...assets.methods.map((m) => `${m.action} ${m.steps.join(" ")} ${m.scope}`),
    ...assets.quotes.map((q) => q.text),
  ];
}

export function buildIdfModel(documents: string[]): IdfModel {
  const n = documents.length;
  const df = new Map<string, number>();
  for (const doc of documents) for (const b of contentBigrams(doc)) df.set(b, (df.get(b) ?? 0) + 1);
  const idf = new Map<string, number>();
  for (const [b, d] of df) idf.set(b, n >= 4 ? Math.log(1 + (n - d + 0.5) / (d + 0.5)) : 1);
  return { idf, unseen: n >= 4 ? Math.log(1 + n) : 1, vectors: new Map() };
}

/** The text's unit TF-IDF vector over its content bigrams, built once per text. */
export function vectorOf(model: IdfModel, text: string): Map<string, number> {
  const cached = model.vectors.get(text);
  if (cached) return cached;
  const allowed = contentBigrams(text);
  const counts = new Map<string, number>();
  for (const p of plainPairs(text)) if (allowed.has(p)) counts.set(p, (counts.get(p) ?? 0) + 1);
  const v = new Map<string, number>();
  let norm = 0;
  for (const [b, c] of counts) {
    const w = (1 + Math.log(c)) * (model.idf.get(b) ?? model.unseen);
    v.set(b, w);
    norm += w * w;
  }
  if (norm > 0) for (const [b, w] of v) v.set(b, w / Math.sqrt(norm));
  model.vectors.set(text, v);
  return v;
}

function dot(a: Map<string, number>, b: Map<string, number>): number {
  const [small, large] = a.size <= b.size ? [a, b] : [b, a];
  let s = 0;
  for (const [k, w] of small) s += w * (large.get(k) ?? 0);
  return s;
}

const clamp01 = (x: number) => Math.max(0, Math.min(1, x));

/** The sentence's relevance to the profile, 0 to 1. */
export function scoreRelevance(model: IdfModel, profile: CopyProfile, sentence: string): number {
  if (!(sentence ?? "").trim()) return 0;
  const cosine = clamp01(dot(vectorOf(model, profile.text), vectorOf(model, sentence)));
  const grams = contentBigrams(sentence);
  let d = 0;
  let hits = 0;
  for (const t of profile.terms)
    if (grams.has(t)) {
      d += model.idf.get(t) ?? 1;
      hits++;
    }
  const p = d / (d + 2.5);
  const y = grams.size ? hits / grams.size : 0;
  const touched = profile.clusters.length ? clustersOf(sentence).filter((c) => profile.clusters.includes(c)).length : 0;
  const f = profile.clusters.length ? Math.min(1, touched / Math.min(3, profile.clusters.length)) : 0;
  return clamp01(0.4 * p + 0.3 * y + 0.15 * f + 0.15 * cosine);
}
