// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { BookAssets } from "../../../creator";
import { getBookTag } from "../../domains";
import type { ExpertAnalysis } from "../../pipelines";
import { makeAssets } from "../knowledge/testkit";
import { AnalysisView } from "./AnalysisView";
import { __clearAnalysisResults, latestAnalysisResult } from "./results";

const m = vi.hoisted(() => ({
  ready: false,
  assets: null as BookAssets | null,
  version: 0,
  dock: [] as [string, number][],
  opened: [] as string[],
  run: vi.fn(),
}));
vi.mock("../../engines", async (orig) => ({
  ...(await orig<typeof import("../../engines")>()),
  aiReadiness: () => (m.ready ? { ready: true, via: "cloud" } : { ready: false, reason: "未登录" }),
}));
vi.mock("../../pipelines", async (orig) => ({ ...(await orig<typeof import("../../pipelines")>()), runDeepAnalysis: m.run }));
vi.mock("./deps", () => ({
  getBookAssets: () => m.assets,
  useAnalysisVersion: () => m.version,
  openCreatorForBook: (id: string) => m.opened.push(id),
  useDockStatus: () => (text: string, pct: number) => m.dock.push([text, pct]),
}));

// the title and text detect a business book: the strategy expert
const full = { text: "", truncated: false, chapters: [{ title: "商业模式", level: 1, blockIdx: 0, text: "创业公司的增长与利润。" }], titleForDisplay: "精益创业" };
const analysis = (engine: ExpertAnalysis["engine"], over: Partial<ExpertAnalysis> = {}): ExpertAnalysis => ({
  engine,
  bookType: "商业",
  confidence: "中",
  coreThesis: "先验证，再扩张。",
  sections: [
    { title: "元问题重构", content: "## 元问题重构\n推翻了**完美计划**。" },
    { title: "逻辑推演", items: ["价值 = 体验 − 成本", "速度胜过完美"] },
  ],
  mermaidCode: "flowchart LR\n  A[假设] --> B[实验] --> C[学习]",
  at: 1,
  ...over,
});

afterEach(cleanup);
beforeEach(() => {
  Object.assign(m, { ready: false, assets: null, version: 0, dock: [], opened: [] });
  m.run.mockReset();
  __clearAnalysisResults();
  localStorage.clear();
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.spyOn(console, "error").mockImplementation(() => {});
});

const show = (props: { wide?: boolean; bookId?: string; book?: typeof full } = {}) =>
  render(<AnalysisView bookId={props.bookId ?? "b1"} title="精益创业" full={props.book ?? full} embed wide={props.wide ?? true} />);
const assets = () => makeAssets({ coordinate: { domain: "创业", thesis: "用实验代替计划。" }, counts: { concepts: 3, methods: 2, quotes: 5, scenes: 1, cases: 0 } });

describe("AnalysisView", () => {
  it("without a model and without materials says only how to get one", () => {
    show();
    expect(screen.getByText("登录账号即可拆解。")).toBeTruthy();
    expect(screen.queryByRole("radio")).toBeNull();
  });

  it.each([
    ["a ready model: the brief, no automatic run", true],
    ["no model: the brief with its button disabled", false],
  ])("materials with %s", (_name, ready) => {
    Object.assign(m, { ready, assets: assets(), version: 1 });
    show();
    expect(screen.getByText("拆书素材已就绪")).toBeTruthy();
    expect(screen.getByText("概念 3 · 方法 2 · 金句 5 · 场景 1 · 案例 0")).toBeTruthy();
    expect(screen.getByText("用实验代替计划。").tagName).toBe("BLOCKQUOTE");
    expect(screen.getByText("这些是拆书时顺手留下的写稿素材；这一页是「你是麦肯锡的战略咨询顾问」视角的深度文章，四个引擎各写各的。")).toBeTruthy();
    const button = screen.getByText("用「战略推演官」深读一次") as HTMLButtonElement;
    expect(button.disabled).toBe(!ready);
    expect(screen.queryByText("登录账号即可深读。") !== null).toBe(!ready);
    fireEvent.click(screen.getByText("查看拆书素材"));
    expect(m.opened).toEqual(["b1"]);
    expect(m.run).not.toHaveBeenCalled();
  });

  it("starts by itself once the cache has answered, streams the text, then shows the report", async () => {
    Object.assign(m, { ready: true, version: 0 });
    let finish!: (a: ExpertAnalysis) => void;
    m.run.mockImplementation((_full, _expert, onProgress: (l: string, d: number, t: number) => void, onDelta: (p: string) => void) => {
      onProgress("AI 拆解：通读第 1 / 6 段", 1, 6);
      onDelta("## 一句话");
      onDelta("论点");
      return new Promise((ok) => (finish = ok));
    });
    const view = show();
    expect(screen.getByText("输出 6 个模块。")).toBeTruthy();
    expect(m.run).not.toHaveBeenCalled();
    m.version = 1;
    view.rerender(<AnalysisView bookId="b1" title="精益创业" full={full} embed wide />);
    await waitFor(() => expect(screen.getByText("## 一句话论点")).toBeTruthy());
    expect(m.run.mock.calls[0][1]).toBe("strategy");
    expect(m.dock[0]).toEqual(["AI 拆解：通读第 1 / 6 段", 17]);
    await act(async () => finish(analysis("strategy")));
    expect(screen.getByText("商业 · 置信度 中")).toBeTruthy();
    expect(screen.getByText("先验证，再扩张。").tagName).toBe("BLOCKQUOTE");
    expect(screen.getByText("1. 元问题重构")).toBeTruthy();
    expect(screen.queryByText("## 元问题重构")).toBeNull(); // the repeated heading is dropped
    expect(screen.getByText("完美计划").tagName).toBe("STRONG");
    expect(screen.getByText("速度胜过完美").tagName).toBe("LI");
    expect((screen.getByAltText("框架流程图") as HTMLImageElement).src).toMatch(/^data:image\/svg\+xml/);
    expect(screen.getByText("✓ 已完成")).toBeTruthy();
    expect(m.dock.at(-1)).toEqual(["拆解完成", 100]);
    expect(latestAnalysisResult("b1")?.engine).toBe("strategy");
    expect(m.run).toHaveBeenCalledTimes(1);
  });

  it("a failure shows the error box with a retry; the result shown before stays below it", async () => {
    Object.assign(m, { ready: true, version: 1 });
    m.run.mockResolvedValueOnce(analysis("strategy", { mermaidCode: "不是流程图" }));
    show();
    await waitFor(() => expect(screen.getByText("不是流程图").tagName).toBe("PRE"));
    m.run.mockRejectedValueOnce(new Error("登录已过期，请重新登录"));
    fireEvent.click(screen.getByText("重新生成（AI 深度版）"));
    await waitFor(() => expect(screen.getByText("AI 请求失败：登录已过期，请重新登录")).toBeTruthy());
    expect(screen.getByText("AI 请求失败")).toBeTruthy();
    expect(screen.getByText("1. 元问题重构")).toBeTruthy();
    expect(m.dock.at(-1)).toEqual(["生成失败：登录已过期，请重新登录", 100]);
    expect(console.error).toHaveBeenCalledWith("[深度分析] AI 生成失败：", expect.any(Error));
    m.run.mockResolvedValueOnce(analysis("strategy", { coreThesis: "重试成功" }));
    fireEvent.click(screen.getByText("重试"));
    await waitFor(() => expect(screen.getByText("重试成功")).toBeTruthy());
    expect(screen.queryByText("AI 请求失败")).toBeNull();
  });

  it("a book without text says so and asks no model", async () => {
    Object.assign(m, { ready: true, version: 1, assets: assets() });
    show({ book: { ...full, chapters: [{ ...full.chapters[0], text: " " }] } });
    fireEvent.click(screen.getByText("用「战略推演官」深读一次"));
    expect(screen.getByText("正文还没提取好（若是扫描版 PDF 则无文字层），请稍后重试")).toBeTruthy();
    expect(m.dock).toEqual([["正文还没提取好（若是扫描版 PDF 则无文字层），请稍后重试", 100]]);
    expect(m.run).not.toHaveBeenCalled();
  });

  it("switching experts stores the book's domain and shows each expert's own result; the download takes the newest", async () => {
    Object.assign(m, { ready: true, version: 1, assets: assets() });
    m.run.mockImplementation(async (_f, expert: ExpertAnalysis["engine"]) => analysis(expert, { coreThesis: "论点-" + expert }));
    show();
    const radios = screen.getAllByRole("radio");
    expect(radios.map((r) => r.textContent)).toEqual(["解剖文学 / 小说 / 传记", "推演商业 / 经管 / 认知 / 自我提升", "棱镜社科 / 历史 / 哲学 / 政治", "拆解科技 / 科普 / 编程 / 工程"]);
    expect(radios[1].getAttribute("aria-checked")).toBe("true");
    expect(radios[0].getAttribute("title")).toBe("深度解剖师 · 你是《纽约书评》的首席文学评论家 · 结构主义 → 精神分析 → 符号学");
    fireEvent.click(screen.getByText("用「战略推演官」深读一次"));
    await waitFor(() => expect(screen.getByText("论点-strategy")).toBeTruthy());
    fireEvent.click(radios[0]);
    expect(getBookTag("b1")).toBe("literature");
    expect(screen.getByText("用「深度解剖师」深读一次")).toBeTruthy();
    fireEvent.click(screen.getByText("用「深度解剖师」深读一次"));
    await waitFor(() => expect(screen.getByText("论点-literary")).toBeTruthy());
    fireEvent.click(radios[1]);
    expect(screen.getByText("论点-strategy")).toBeTruthy();
    fireEvent.click(screen.getByText("重新生成（AI 深度版）"));
    await waitFor(() => expect(m.run).toHaveBeenCalledTimes(3));
    await waitFor(() => expect(screen.getByText("论点-strategy")).toBeTruthy());
    // strategy, literary, then strategy again: the newest key is literary's
    expect(latestAnalysisResult("b1")?.engine).toBe("literary");
    cleanup();
    show(); // a new view opens on the stored domain's expert and its stored result
    expect(screen.getByText("论点-strategy")).toBeTruthy();
  });

  it("outside the full view there is no expert chooser", () => {
    Object.assign(m, { ready: true, version: 1, assets: assets() });
    show({ wide: false });
    expect(screen.queryByRole("radio")).toBeNull();
  });
});
