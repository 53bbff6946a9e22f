// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { BookAssets } from "../../../creator";
import type { KnowledgeFramework } from "../../pipelines";
import { makeAssets } from "./testkit";
import { KnowledgePanel } from "./KnowledgePanel";
import { latestKnowledgeFramework } from "./latest";

const m = vi.hoisted(() => ({
  ready: false,
  assets: null as BookAssets | null,
  version: 0,
  dock: [] as [string, number][],
  opened: [] as string[],
  framework: vi.fn(),
  summary: vi.fn(),
}));
vi.mock("../../engines", async (orig) => ({
  ...(await orig<typeof import("../../engines")>()),
  aiReadiness: () => (m.ready ? { ready: true, via: "cloud" } : { ready: false, reason: "未登录账号，且未开启「AI 辅助」总开关" }),
}));
vi.mock("../../pipelines", async (orig) => ({ ...(await orig<typeof import("../../pipelines")>()), buildKnowledgeFramework: m.framework, buildOnePageSummary: m.summary }));
vi.mock("./deps", () => ({
  getBookAssets: () => m.assets,
  useAnalysisVersion: () => m.version,
  openCreatorForBook: (id: string) => m.opened.push(id),
  useDockStatus: () => (text: string, pct: number) => m.dock.push([text, pct]),
}));

const full = { text: "正文", truncated: false, chapters: [{ title: "第一章", level: 1, blockIdx: 0, text: "创业是验证式学习。" }], titleForDisplay: "精益创业" };
const made: KnowledgeFramework = {
  logicLine: "提出问题→验证假设→规模增长",
  concepts: [
    { term: "最小可行产品", explain: "用**最少**的成本验证假设", scene: "新产品立项前", steps: ["列假设", "做原型"], where: "第 3 章" },
    { term: "转型", explain: "换方向" },
  ],
  outline: [{ title: "开发", points: ["先验证"], children: [{ title: "实验", points: [], children: [{ title: "假设", points: [] }] }] }],
};

afterEach(cleanup);
beforeEach(() => {
  Object.assign(m, { ready: false, assets: null, version: 0, dock: [], opened: [] });
  m.framework.mockReset();
  m.summary.mockReset();
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.spyOn(console, "error").mockImplementation(() => {});
});

const show = (bookId = "b1") => render(<KnowledgePanel bookId={bookId} title="精益创业" full={full} />);

describe("KnowledgePanel", () => {
  it("without materials and without a model shows only the sign-in line and the link to the creator", () => {
    show();
    expect(screen.getByText("登录账号即可生成知识框架。")).toBeTruthy();
    fireEvent.click(screen.getByText("去拆解这本书"));
    expect(m.opened).toEqual(["b1"]);
    expect(screen.queryByText("全书逻辑主线")).toBeNull();
    expect(m.framework).not.toHaveBeenCalled();
  });

  it("shows the materials at once without asking the model", () => {
    m.ready = true;
    m.assets = makeAssets({
      coordinate: { domain: "创业", thesis: "" },
      concepts: [{ term: "MVP", plain: "最小可行产品", evidence: "", chapter: "第 2 章" }],
    });
    show();
    expect(screen.getByText("创业").tagName).toBe("BLOCKQUOTE");
    expect(screen.getByText("《精益创业》· 创业")).toBeTruthy();
    expect(screen.getByText("核心概念（1）")).toBeTruthy();
    expect(screen.getByText("第 2 章")).toBeTruthy();
    expect(screen.getByText("全书骨架（1 个节点）")).toBeTruthy();
    expect(m.framework).not.toHaveBeenCalled();
  });

  it("generates with a ready model: progress to the dock, the framework kept for the book, then the summary", async () => {
    m.ready = true;
    let finish!: (f: KnowledgeFramework) => void;
    m.framework.mockImplementation((_full, onProgress: (l: string, d: number, t: number) => void) => {
      onProgress("AI 知识框架：通读第 1 / 6 段", 1, 6);
      return new Promise((ok) => (finish = ok));
    });
    m.summary.mockResolvedValue({ question: "如何创业？", solution: "", bullets: [] });
    show("b2");
    await waitFor(() => expect(m.framework).toHaveBeenCalledTimes(1));
    expect(m.framework.mock.calls[0][0]).toBe(full);
    expect(m.framework.mock.calls[0][2]).toBe("business");
    expect(screen.getByRole("progressbar")).toBeTruthy();
    expect(screen.getByText("AI 知识框架：通读第 1 / 6 段")).toBeTruthy();
    expect(m.dock).toEqual([["AI 知识框架：通读第 1 / 6 段", 17]]);
    await act(async () => finish(made));
    await waitFor(() => expect(screen.getByText("✓ 已完成")).toBeTruthy());
    expect(latestKnowledgeFramework("b2")).toBe(made);
    expect(screen.getByText("如何创业？").tagName).toBe("BLOCKQUOTE");
    expect(screen.getByText("核心概念（2）")).toBeTruthy();
    expect(screen.getByText("最少").tagName).toBe("STRONG");
    expect(screen.getByText(/适用场景：新产品立项前/).textContent).toContain("列假设 / 做原型");
    expect(screen.getByText("全书骨架（3 个节点）")).toBeTruthy();
    expect(screen.getByText("开发").closest("li")?.className).toBe("kn-root");
  });

  it("a failure shows the error box, tells the dock and retries on request", async () => {
    m.ready = true;
    m.framework.mockRejectedValueOnce(new Error("知识框架：模型返回的 JSON 结构不完整，请重试")).mockResolvedValueOnce({ ...made, concepts: [] });
    m.summary.mockResolvedValue({ question: "", solution: "", bullets: [] });
    show("b3");
    await waitFor(() => expect(screen.getByRole("alert")).toBeTruthy());
    expect(screen.getByText("AI 请求失败")).toBeTruthy();
    expect(m.dock).toContainEqual(["生成失败：知识框架：模型返回的 JSON 结构不完整，请重试", 100]);
    expect(console.error).toHaveBeenCalledWith("[知识框架] AI 生成失败：", expect.any(Error));
    fireEvent.click(screen.getByText("重试"));
    await waitFor(() => expect(screen.getByText("模型未给出概念")).toBeTruthy());
    expect(m.framework).toHaveBeenCalledTimes(2);
  });

  it("shows the framework made earlier in this page instead of generating again", async () => {
    m.ready = true;
    m.framework.mockResolvedValue(made);
    m.summary.mockResolvedValue({ question: "", solution: "", bullets: [] });
    const first = show("b4");
    await waitFor(() => expect(screen.getByText("核心概念（2）")).toBeTruthy());
    first.unmount();
    show("b4");
    expect(screen.getByText("提出问题→验证假设→规模增长")).toBeTruthy();
    await new Promise((ok) => setTimeout(ok, 0));
    expect(m.framework).toHaveBeenCalledTimes(1);
  });
});
