import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ChapterText } from "../../formats";
import { NoModelError, subscribeAiBusy } from "../engines";
import { generateReviewCards } from "./cards";
import { buildKnowledgeFramework } from "./framework";
import { buildOnePageSummary } from "./summary";

// the model: plain requests go to `plain`, JSON requests to `json`; each test sets them
let plain: (system: string, user: string) => Promise<string>;
let json: (system: string, user: string, label: string) => Promise<string>;
vi.mock("../engines", async (importOriginal) => {
  const real = await importOriginal<typeof import("../engines")>();
  return { ...real, askModel: (s: string, u: string) => plain(s, u), askJson: (s: string, u: string, l: string) => json(s, u, l) };
});

// chapters of 9,000 characters are one chunk each; the chunk's number is in its text
const chapter = (n: number): ChapterText => ({ title: `第${n}章`, level: 1, blockIdx: n, text: `〔${n}〕` + "文".repeat(8990) });
const book = (chunks: number) => ({ text: "", truncated: false, chapters: Array.from({ length: chunks }, (_, i) => chapter(i + 1)), titleForDisplay: "精益创业" });
const chunkNo = (user: string) => Number(/〔(\d+)〕/.exec(user)?.[1] ?? 0);

const reported: string[] = [];
const reportTo = (l: string) => void reported.push(l);

function track<T>(start: (onProgress: (l: string, d: number, t: number) => void) => Promise<T>) {
  const reports: string[] = [];
  return { reports, done: start((l, d, t) => reports.push(`${l} ${d}/${t}`)) };
}

beforeEach(() => {
  vi.spyOn(console, "info").mockImplementation(() => {});
  plain = async () => "";
  json = async () => "{}";
});

describe("one-page summary", () => {
  it("sums up every chunk in order, then writes the page from the numbered summaries", async () => {
    const asked: [string, string][] = [];
    plain = async (s, u) => {
      asked.push([s, u]);
      if (u.startsWith("《精益创业》各段概括")) return '```json\n{"question": "如何在不确定中创业？", "solution": " 用最小可行产品验证假设 ", "bullets": ["先验证", "", "再扩张", 3]}\n```';
      return chunkNo(u) === 2 ? "  " : ` 第${chunkNo(u)}段要点 `;
    };
    const { reports, done } = track((p) => buildOnePageSummary(book(3), p));
    expect(await done).toEqual({ question: "如何在不确定中创业？", solution: "用最小可行产品验证假设", bullets: ["先验证", "再扩张"] });
    expect(asked.slice(0, 3).map(([, u]) => chunkNo(u))).toEqual([1, 2, 3]);
    expect(asked[0][1].startsWith("《精益创业》片段：\n【第1章】\n〔1〕")).toBe(true);
    expect(asked[3][1]).toBe("《精益创业》各段概括：\n（1）第1段要点\n（2）第3段要点");
    expect(reports).toEqual(["AI 摘要：第 1 / 3 段 0/3", "AI 摘要：第 2 / 3 段 1/3", "AI 摘要：第 3 / 3 段 2/3", "AI 摘要：合成一页纸… 3/3"]);
  });

  it.each([
    ["prose gives the first six chunk summaries as bullets", "这本书讲的是创业。", { question: "（模型未结构化返回）", solution: "", bullets: ["s1", "s2", "s3", "s4", "s5", "s6"] }],
    ["an empty question is named as missing", '{"question": " ", "solution": "答", "bullets": "不是列表"}', { question: "原文未提及明确的核心问题", solution: "答", bullets: [] }],
  ])("%s", async (_name, final, want) => {
    plain = async (_s, u) => (u.includes("各段概括") ? final : `s${chunkNo(u)}`);
    expect(await buildOnePageSummary(book(8))).toEqual(want);
  });

  it("reads a book of 40 chunks whole: one request per chunk and one more", async () => {
    let calls = 0;
    plain = async () => (calls++, "要点");
    await buildOnePageSummary(book(40));
    expect(calls).toBe(41);
  });
});

const concept = (term: string, explain = `${term}的解释`) => ({ term, explain });

describe("knowledge framework", () => {
  it("reads six evenly sampled chunks, reports each, hands out partial concepts and synthesises", async () => {
    const asked: number[] = [];
    let synthesis = "";
    json = async (_s, u, label) => {
      if (label === "知识框架") {
        synthesis = u;
        return JSON.stringify({
          主线: "提出问题→验证假设→规模增长",
          concepts: [concept("最小可行产品"), concept("最小 可行产品"), { 概念: "转型", 定义: "换方向", 场景: "验证失败时" }],
          outline: [{ title: " 模块一 ", children: [{ title: "要点", children: [{ title: "论据", children: [{ title: "太深" }] }] }] }],
        });
      }
      expect(label).toBe("知识框架分块");
      const n = chunkNo(u);
      asked.push(n);
      return JSON.stringify({ concepts: [concept(`概念${n}`), concept("共同概念")], outline: [{ title: `要点${n}`, points: ["p"], children: [{ title: "丢掉" }] }], logicHint: n === 1 ? "开篇提出问题" : "" });
    };
    const partials: string[][] = [];
    const { reports, done } = track((p) => buildKnowledgeFramework(book(40), p, "business", (f) => partials.push([f.logicLine, ...f.concepts.map((c) => c.term)])));
    const f = await done;
    expect(asked.sort((a, b) => a - b)).toEqual([1, 9, 17, 24, 32, 40]);
    expect(reports).toEqual([...[1, 2, 3, 4, 5, 6].map((d) => `AI 知识框架：通读第 ${d} / 6 段 ${d}/6`), "AI 知识框架：合成全局结构… 6/6"]);
    expect(partials).toHaveLength(6);
    expect(partials[5][0]).toBe("正在通读全书合成逻辑主线…");
    expect(partials[5].slice(1)).toHaveLength(7);
    const lines = synthesis.split("\n");
    expect(lines[0].startsWith("候选概念（去重挑选）：[")).toBe(true);
    expect(JSON.parse(lines[0].slice("候选概念（去重挑选）：".length))).toHaveLength(12);
    expect(JSON.parse(lines[1].slice("各段要点：".length))[0]).toEqual({ title: "要点1", points: ["p"] });
    expect(lines[2]).toBe('逻辑线索提示：["开篇提出问题"]');
    expect(f).toEqual({
      logicLine: "提出问题→验证假设→规模增长",
      concepts: [concept("最小可行产品"), { term: "转型", explain: "换方向", scene: "验证失败时" }],
      outline: [{ title: "模块一", points: [], children: [{ title: "要点", points: [], children: [{ title: "论据", points: [] }] }] }],
    });
  });

  it("keeps the first eight de-duplicated candidates when the synthesis gives no concepts; reads a small book whole", async () => {
    const asked: number[] = [];
    json = async (_s, u, label) => {
      if (label === "知识框架") return '{"concepts": [], "outline": []}';
      asked.push(chunkNo(u));
      return JSON.stringify({ concepts: [1, 2, 3, 4].map((k) => concept(`概念${chunkNo(u)}-${k}`)).concat([concept("概 念1-1")]) });
    };
    const f = await buildKnowledgeFramework(book(3), null, "tech");
    expect(asked.sort()).toEqual([1, 2, 3]);
    expect(f.concepts.map((c) => c.term)).toEqual(["概念1-1", "概念1-2", "概念1-3", "概念1-4", "概念2-1", "概念2-2", "概念2-3", "概念2-4"]);
    expect(f.logicLine).toBe("原文未呈现清晰的逻辑主线");
  });

  it.each([
    ["a synthesis that is not an object", "[1, 2]", "知识框架：模型返回的 JSON 结构不完整，请重试"],
    ["nothing to show", '{"outline": ["一", "二"]}', "AI 返回内容为空（0 概念 0 骨架）。可能是模型不支持严格 JSON，或输出被截断，请重试或换模型"],
  ])("fails on %s", async (_name, synthesis, message) => {
    json = async (_s, _u, label) => (label === "知识框架" ? synthesis : '{"concepts": "无"}');
    await expect(buildKnowledgeFramework(book(2), null, "business")).rejects.toThrow(message);
  });

  it("three outline nodes without concepts are enough", async () => {
    json = async (_s, _u, label) => (label === "知识框架" ? '{"outline": [{"title": "一", "children": ["二", "三"]}]}' : "{}");
    const f = await buildKnowledgeFramework(book(2), null, "business");
    expect([f.concepts, f.outline[0].children?.length]).toEqual([[], 2]);
  });

  it.each([
    ["no model", new NoModelError("未填写 Base URL")],
    ["a failed repair", new Error("知识框架分块：模型两次都没有返回合法 JSON（建议换用更听话的模型，如 gpt-4o-mini / GLM-4）")],
  ])("a chunk that meets %s ends the run with its error unchanged", async (_name, error) => {
    let synthesised = false;
    json = async (_s, u, label) => {
      if (label === "知识框架") synthesised = true;
      if (chunkNo(u) === 2) throw error;
      return "{}";
    };
    await expect(buildKnowledgeFramework(book(6), null, "business")).rejects.toBe(error);
    expect(synthesised).toBe(false);
  });
});

describe("a run that fails while chunks are still out", () => {
  it.each([
    ["framework", () => buildKnowledgeFramework(book(3), reportTo, "business")],
    ["cards", () => generateReviewCards(book(3), reportTo, 20, "business")],
  ])("%s: the chunks still out report nothing once it has ended, and the page is not left busy", async (_name, start) => {
    let release!: () => void;
    json = async (_s, u) => {
      if (chunkNo(u) === 1) throw new Error("boom");
      if (chunkNo(u) === 2) await new Promise<void>((ok) => (release = ok));
      return "[]";
    };
    const busy: boolean[] = [];
    const off = subscribeAiBusy((s) => busy.push(s.busy));
    reported.length = 0;
    await expect(start()).rejects.toThrow("boom");
    const before = reported.length;
    release();
    await new Promise((ok) => setTimeout(ok, 0));
    off();
    expect([reported.length, busy.at(-1)]).toEqual([before, false]);
  });
});

describe("review cards", () => {
  it("keeps cards with both sides, once per question, up to the limit, with partial lists along the way", async () => {
    json = async (_s, u, label) => {
      expect(label).toBe("复习卡片");
      const n = chunkNo(u);
      if (n === 3) return '{"front": "不是列表", "back": "x"}';
      return JSON.stringify([
        { front: ` 何时该转型？${n} `, back: " 验证失败时。因为… " },
        { front: "何时 该 转型？1", back: "重复" },
        { front: "没有答案", back: " " },
        { question: "别的键", answer: "不认" },
      ]);
    };
    const partials: number[] = [];
    const { reports, done } = track((p) => generateReviewCards(book(4), p, 20, "business", (cards) => partials.push(cards.length)));
    const cards = await done;
    expect(cards).toEqual([1, 2, 4].map((n) => ({ front: `何时该转型？${n}`, back: "验证失败时。因为…" })));
    expect(reports).toEqual(["AI 卡片：通读第 1 / 4 段 1/4", "AI 卡片：通读第 2 / 4 段 2/4", "AI 卡片：通读第 3 / 4 段 3/4", "AI 卡片：通读第 4 / 4 段 4/4", "AI 卡片：去重整理… 4/4"]);
    expect(partials).toHaveLength(4);
    expect(await generateReviewCards(book(4), null, 2, "business")).toHaveLength(2);
  });

  it("a book whose chunks give no cards gives an empty list", async () => {
    json = async () => '{"cards": []}';
    const partials: unknown[] = [];
    expect(await generateReviewCards(book(2), null, 20, "literature", (c) => partials.push(c))).toEqual([]);
    expect(partials).toEqual([]);
  });
});
