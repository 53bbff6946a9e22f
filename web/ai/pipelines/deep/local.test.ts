// The local deep analysis with a fake model: evidence from six sampled chunks, then one streamed synthesis.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChapterText } from "../../../formats";
import { NoModelError } from "../../engines";
import { localDeepAnalysis } from "./local";

let json: (system: string, user: string, label: string) => Promise<string>;
let stream: (system: string, user: string, onDelta: (p: string) => void) => Promise<string>;
vi.mock("../../engines", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../engines")>();
  return { ...real, askJson: (s: string, u: string, l: string) => json(s, u, l), askModelStream: (s: string, u: string, d: (p: string) => void) => stream(s, u, d) };
});
let style = "";
vi.mock("../../style", async (importOriginal) => ({ ...(await importOriginal<typeof import("../../style")>()), styleProfilePrompt: () => style }));

// chapters of 9,000 characters are one chunk each; the chunk's number opens its text
const chapter = (n: number): ChapterText => ({ title: `第${n}章`, level: 1, blockIdx: n, text: `〔${n}〕` + "文".repeat(8990) });
const book = (n: number) => ({ text: "", truncated: false, chapters: Array.from({ length: n }, (_, i) => chapter(i + 1)), titleForDisplay: "精益创业" });
const chunkNo = (user: string) => Number(/〔(\d+)〕/.exec(user)?.[1] ?? 0);
const REPORT = "## 一句话论点\n> 先验证再扩张。\n\n## 1. 元问题重构\n推翻了完美计划。\n\n## 框架流程图\n```mermaid\nflowchart LR\nA-->B\n```";

beforeEach(() => {
  style = "";
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("local deep analysis", () => {
  it("gathers evidence from six sampled chunks (a failing one skipped), then streams the synthesis", async () => {
    const asked: string[] = [];
    json = async (system, user, label) => {
      expect(label).toBe("证据清单");
      expect(system).toContain("《精益创业》");
      expect(user.length).toBeLessThanOrEqual("《精益创业》片段：\n".length + 3500);
      const n = chunkNo(user);
      asked.push(String(n));
      if (n === 3) throw new Error("bad json");
      return JSON.stringify({ points: n === 6 ? [] : [`论断${n}`, " "], quotes: n === 1 ? ["原话一", "原话二", "原话三", "原话四"] : [] });
    };
    let synthesis: [string, string] = ["", ""];
    stream = async (system, user, onDelta) => {
      synthesis = [system, user];
      onDelta("## 一句话");
      onDelta(REPORT.slice(6));
      return REPORT;
    };
    const reports: string[] = [];
    const deltas: string[] = [];
    const a = await localDeepAnalysis(book(10), "strategy", (l, d, t) => reports.push(`${l} ${d}/${t}`), (p) => deltas.push(p));
    expect(asked.sort()).toEqual(["1", "10", "3", "5", "6", "8"]); // 10 chunks sampled evenly down to 6
    expect(reports.slice(0, -1).sort()).toEqual([1, 2, 3, 4, 5, 6].map((d) => `AI 拆解：通读第 ${d} / 6 段 ${d}/6`));
    expect(reports.at(-1)).toBe("AI 拆解：按专家视角合成结论… 6/6");
    expect(synthesis[1]).toBe(
      "《精益创业》全文证据清单（按原文顺序，共采样 6 段，覆盖全书）：\n\n" +
        "【第1章】\n- 论断1\n\n【第1章】 原文\n- 原话一\n- 原话二\n- 原话三\n\n【第5章】\n- 论断5\n\n【第8章】\n- 论断8\n\n【第10章】\n- 论断10" +
        "\n\n请据此输出 Markdown 分析稿。",
    );
    expect(synthesis[0]).not.toContain("博主风格");
    expect(deltas.join("")).toBe(REPORT);
    expect(a).toMatchObject({ engine: "strategy", coreThesis: "先验证再扩张。", mermaidCode: "flowchart LR\nA-->B", sections: [{ title: "元问题重构", content: "推翻了完美计划。" }] });
  });

  it("adds the active writing style to the synthesis prompt and cuts the evidence at 20,000 characters", async () => {
    style = "语气：轻松";
    json = async () => JSON.stringify({ points: ["长".repeat(5000)] });
    let synthesis: [string, string] = ["", ""];
    stream = async (s, u) => ((synthesis = [s, u]), REPORT);
    await localDeepAnalysis(book(6), "literary");
    expect(synthesis[0].endsWith("\n\n【博主风格（仅影响表达，不得改变事实与结构）】\n语气：轻松")).toBe(true);
    const evidence = synthesis[1].split("覆盖全书）：\n\n")[1].split("\n\n请据此输出")[0];
    expect(evidence.length).toBe(20000);
  });

  it.each([
    ["a blank answer", async () => "   ", "模型返回的内容无法解析成分析稿，请重试或换一个模型"],
    ["no model", async () => Promise.reject(new NoModelError("未配置")), "未配置"],
  ])("fails on %s", async (_name, answer, message) => {
    json = async () => "{}";
    stream = answer;
    await expect(localDeepAnalysis(book(2), "prism")).rejects.toThrow(message);
  });
});
