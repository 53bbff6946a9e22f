import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { subscribeAiBusy } from "../../engines";
import type { ChapterText } from "../../../formats";
import { countNodes, type MindMapDoc, type MindMapNode } from "../../../notes/mindmap";
import type { AiEngine } from "../../engines";
import { buildAiMindMap } from "./build";
import { mindmapSystemPrompt } from "./prompt";

// the model: every request goes to `answer`; the test sets it
let answer: (system: string, user: string) => Promise<string>;
let engine: AiEngine | null;
let pickEngine = () => engine;
vi.mock("../../engines", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../engines")>();
  return { ...real, getAiEngine: () => pickEngine(), askModel: (s: string, u: string) => answer(s, u) };
});

const chapter = (i: number, size: number): ChapterText => ({ title: `第${i}章`, level: 1, blockIdx: i * 10, text: `${i}`.repeat(size) });
const book = (chapters: ChapterText[]) => ({ text: "", truncated: false, chapters, titleForDisplay: "精益创业" });
const pieceOf = (user: string) => /【文本来源】(第\d+章)/.exec(user)?.[1] ?? "";
const json = (args: string[], concepts: string[] = [], cases: string[] = []) => JSON.stringify({ coreArguments: args, keyConcepts: concepts, importantCases: cases });
const labels = (doc: MindMapDoc) => doc.root.children.map((n) => n.text);
const deepest = (n: MindMapNode, d = 1): number => Math.max(d, ...n.children.map((c) => deepest(c, d + 1)));

function run(chapters: ChapterText[], onPartial?: (m: MindMapDoc) => void) {
  const reports: [string, number, number][] = [];
  const done = buildAiMindMap(book(chapters), (l, d, t) => reports.push([l, d, t]), "business", onPartial);
  return { reports, done };
}

beforeEach(() => {
  pickEngine = () => engine;
  vi.useFakeTimers();
  vi.spyOn(console, "info").mockImplementation(() => {});
  engine = { name: "fake", local: false, summarize: async () => "", ask: (s, u) => answer(s, u) };
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the single-request path", () => {
  it("asks once for Mermaid code for a book of two pieces and returns the parsed, folded map", async () => {
    const asked: [string, string][] = [];
    answer = async (s, u) => {
      asked.push([s, u]);
      return "```mermaid\nmindmap\n  root((精益创业))\n    核心痛点\n      浪费\n        过度开发\n    底层模型\n      学习循环\n    执行 SOP\n    边界条件\n```";
    };
    const { reports, done } = run([chapter(1, 8000), chapter(2, 8000)]);
    const r = await done;
    expect(asked).toHaveLength(1);
    expect(asked[0][0]).toBe(mindmapSystemPrompt("business"));
    expect(asked[0][1]).toBe(`书名：《精益创业》\n\n${"1".repeat(8000)}\n\n---\n\n${"2".repeat(8000)}`);
    expect(reports).toEqual([
      ["正在按目录切片…", 0, 2],
      ["正在生成脑图（小书快速路径）…", 0, 1],
    ]);
    expect([r.chunks, r.batches, r.nodes, r.degraded, r.issues]).toEqual([2, 0, 7, false, []]);
    expect(labels(r.map)).toEqual(["核心痛点", "底层模型", "执行 SOP", "边界条件"]);
    expect(r.map.root.children[0].children[0]).toMatchObject({ text: "浪费", kind: "concept", collapsed: true });
    expect(r.mermaid.split("\n").slice(0, 3)).toEqual(["mindmap", "  root((精益创业))", "    核心痛点"]);
  });

  it("fails when the answer holds no mind map", async () => {
    answer = async () => "这本书讲的是创业。";
    await expect(run([chapter(1, 100), chapter(2, 100)]).done).rejects.toThrow("模型没有返回可用的脑图结构（快速路径）");
  });
});

describe("the map path", () => {
  it("asks every piece, reports each, merges and checks the result", async () => {
    const asked: string[] = [];
    answer = async () => "";
    engine = {
      name: "stream",
      local: false,
      summarize: async () => "",
      askStream: async (_s, u) => {
        asked.push(pieceOf(u));
        const n = pieceOf(u).replace(/\D/g, "");
        return json([`论点${n}甲`, `论点${n}乙`], [`概念${n}`], [`案例${n}`]);
      },
    };
    const { reports, done } = run([chapter(1, 8000), chapter(2, 8000), chapter(3, 8000)]);
    const r = await done;
    expect(asked.sort()).toEqual(["第1章", "第2章", "第3章"]);
    expect(reports[0]).toEqual(["正在按目录切片…", 0, 3]);
    expect(reports.slice(1, 4).map((x) => x.join(" "))).toEqual(["AI 脑图：已通读 1/3 段 1 3", "AI 脑图：已通读 2/3 段 2 3", "AI 脑图：已通读 3/3 段 3 3"]);
    expect(reports.slice(4)).toEqual([
      ["AI 脑图：已通读 3/3 段", 3, 3],
      ["AI 脑图：正在合并同类节点…", 3, 3],
    ]);
    expect([r.chunks, r.batches, r.nodes, r.degraded]).toEqual([3, 1, 18, false]);
    expect(labels(r.map)).toEqual(["论点1甲", "论点1乙", "论点2甲", "论点2乙", "论点3甲", "论点3乙"]);
    expect(r.warnings).toContain("一级分支未命中预设维度（核心痛点、底层模型、执行 SOP、边界条件），仅命中 0 个 —— 已按模型输出保留");
    expect(deepest(r.map.root)).toBe(3);
  });

  it("runs batches of five with a pause between them, and hands out partial maps at most every 400 ms", async () => {
    let inFlight = 0;
    let peak = 0;
    answer = async (_s, u) => {
      inFlight++;
      peak = Math.max(peak, inFlight);
      await Promise.resolve();
      inFlight--;
      return json([`${pieceOf(u)}的论点`], ["概念"]);
    };
    const partials: number[] = [];
    const { done } = run(
      Array.from({ length: 7 }, (_, i) => chapter(i + 1, 100)),
      (m) => partials.push(countNodes(m)),
    );
    await vi.runAllTimersAsync();
    const r = await done;
    expect(peak).toBe(5);
    expect(r.batches).toBe(2);
    // the fake clock stands still within a batch: its first piece and its end hand out maps, the pieces
    // between wait; the 500 ms pause lets the first piece of the second batch through, and the last
    // piece always hands one out
    expect(partials).toEqual([3, 11, 13, 15, 15]);
    expect(labels(r.map)).toHaveLength(7);
  });

  it("a piece that fails does not fail the map; one without arguments lends its concepts", async () => {
    answer = async (_s, u) => {
      if (pieceOf(u) === "第2章") throw new Error("HTTP 500");
      if (pieceOf(u) === "第3章") return json([], ["杠杆", "飞轮"]);
      return json(["先验证再扩张"], ["MVP", "假设"]);
    };
    const r = await run([chapter(1, 100), chapter(2, 100), chapter(3, 100)]).done;
    expect(labels(r.map)).toEqual(["先验证再扩张", "杠杆", "飞轮"]);
    expect([r.nodes, r.degraded]).toEqual([5, false]);
  });

  it("a thin result is returned marked degraded, with its issues", async () => {
    answer = async () => json([], ["孤"]);
    const r = await run([chapter(1, 100), chapter(2, 100), chapter(3, 100)]).done;
    expect([r.degraded, r.nodes, r.issues]).toEqual([true, 1, ["节点数 1 低于下限 4"]]);
  });

  it("retries rate limits with back-off and fails when every piece stays limited", async () => {
    let calls = 0;
    answer = async () => {
      calls++;
      throw new Error("HTTP 429 Too Many Requests");
    };
    const { done } = run([chapter(1, 100), chapter(2, 100), chapter(3, 100)]);
    const settled = done.catch((e: Error) => e.message);
    await vi.runAllTimersAsync();
    expect(await settled).toBe("云端没有返回任何可用内容（3 段全部失败，首因：HTTP 429 Too Many Requests）");
    expect(calls).toBe(9);
  });

  it("a rate limit that clears on the second attempt costs one wait", async () => {
    const tries = new Map<string, number>();
    answer = async (_s, u) => {
      const k = pieceOf(u);
      tries.set(k, (tries.get(k) ?? 0) + 1);
      if (k === "第1章" && tries.get(k) === 1) throw new Error("请求太频繁");
      return json([`${k}论点`], ["概念一", "概念二"]);
    };
    const { done } = run([chapter(1, 100), chapter(2, 100), chapter(3, 100)]);
    await vi.runAllTimersAsync();
    const r = await done;
    expect([...tries.values()].sort()).toEqual([1, 1, 2]);
    expect(labels(r.map)).toHaveLength(3);
  });

  it.each([
    ["no model", () => (engine = null), "NoModelError"],
    ["no text", () => {}, "这本书没有可用的正文（可能是纯图片 PDF）"],
  ])("fails with %s", async (name, setUp, want) => {
    setUp();
    answer = async () => json(["x"]);
    const chapters = name === "no text" ? [{ ...chapter(1, 0), text: "   " }] : [chapter(1, 10), chapter(2, 10), chapter(3, 10)];
    const e = await run(chapters).done.catch((x: Error) => x);
    expect(e instanceof Error && (e.name === want || e.message === want)).toBe(true);
  });

  it("a model that goes away mid-batch ends the run; the pieces still out report nothing after it", async () => {
    let calls = 0;
    pickEngine = () => (++calls === 2 ? null : engine);
    let release!: () => void;
    answer = async (_s, u) => {
      if (pieceOf(u) === "第1章") await new Promise<void>((ok) => (release = ok));
      return json(["论点"], ["概念"]);
    };
    const busy: boolean[] = [];
    const off = subscribeAiBusy((s) => busy.push(s.busy));
    const { reports, done } = run([chapter(1, 100), chapter(2, 100), chapter(3, 100)]);
    const e = await done.catch((x: Error) => x);
    expect((e as Error).name).toBe("NoModelError");
    const before = reports.length;
    release();
    await vi.runAllTimersAsync();
    off();
    expect([reports.length, busy.at(-1)]).toEqual([before, false]);
  });
});
