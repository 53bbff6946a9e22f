// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isNoModelError, MindMapServicesProvider, MindMapView } from "../../../notes/mindmap";
import { saveBookAnalysis } from "../../cache";
import { sampleAnalysis, useMemoryStorage } from "../../cache/testkit";
import type { AiEngine } from "../../engines";
import { MINDMAP_LIMITS } from "../../pipelines";
import { aiMindMapServices } from "./services";

const model = vi.hoisted(() => ({ engine: null as AiEngine | null }));
vi.mock("../../engines", async (orig) => {
  const real = await orig<typeof import("../../engines")>();
  return {
    ...real,
    aiReadiness: () => (model.engine ? { ready: true, via: "external" } : { ready: false, reason: "未填写 Base URL" }),
    getAiEngine: () => model.engine,
    askModel: (s: string, u: string) => model.engine!.ask!(s, u),
  };
});

const chapter = (n: number, text: string) => ({ title: `第${n}章 创业`, level: 1, blockIdx: n * 10, text });
const full = {
  text: "",
  truncated: false,
  titleForDisplay: "精益创业",
  chapters: [1, 2, 3].map((n) => chapter(n, `第${n}章的正文讲的是创业公司怎样用最小可行产品验证假设。\n这一段也足够长，可以成为目录图里的要点。`)),
};

const show = (bookId: string) =>
  render(
    <MindMapServicesProvider services={aiMindMapServices}>
      <MindMapView embed={false} bookId={bookId} title="精益创业" full={full} onJump={() => {}} onClose={() => {}} />
    </MindMapServicesProvider>,
  );
const labels = () => [...document.querySelectorAll(".mm-node")].map((g) => g.textContent);

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});
beforeEach(() => {
  useMemoryStorage();
  model.engine = null;
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.spyOn(console, "info").mockImplementation(() => {});
});

describe("the mind map view with the study tools' services", () => {
  it("shows the map of the book's analysis materials", () => {
    const analysis = sampleAnalysis("m1", {}, { thesis: "先验证再扩张", scenes: 2 });
    analysis.assets.concepts = [{ term: "最小可行产品", plain: "用最少的成本验证假设", evidence: "", chapter: "第 2 章" }];
    expect(saveBookAnalysis(analysis)).toBe(true);
    show("m1");
    expect(labels()).toEqual(expect.arrayContaining(["精益创业", "为什么会这样", "最小可行产品", "你是不是也这样"]));
    expect(screen.getByText(/AI 不可用：未填写 Base URL/)).toBeTruthy();
  });

  it("without materials and model shows the table-of-contents map", () => {
    show("m2");
    expect(labels()).toEqual(expect.arrayContaining(["第1章 创业", "第2章 创业", "第3章 创业"]));
  });

  it("with a ready model builds the AI map in the book's domain", async () => {
    const asked: string[] = [];
    model.engine = {
      name: "fake",
      local: false,
      summarize: async () => "",
      ask: async (_s, u) => {
        const n = /【文本来源】第(\d)章/.exec(u)?.[1] ?? "?";
        asked.push(n);
        return JSON.stringify({ coreArguments: [`论点${n}`], keyConcepts: [`概念${n}甲`, `概念${n}乙`], importantCases: [] });
      },
    };
    show("m3");
    await waitFor(() => expect(labels()).toEqual(expect.arrayContaining(["论点1", "论点2", "论点3"])));
    expect(asked.sort()).toEqual(["1", "2", "3"]);
    expect(screen.getByText(/AI 生成脑图（战略顾问）/)).toBeTruthy();
  });

  it("a map below MIN_NODES gives way to the table-of-contents map", async () => {
    model.engine = {
      name: "fake",
      local: false,
      summarize: async () => "",
      ask: async () => "```mermaid\nmindmap\n  root((精益创业))\n    唯一分支\n```",
    };
    render(
      <MindMapServicesProvider services={aiMindMapServices}>
        <MindMapView embed={false} bookId="m4" title="精益创业" full={{ ...full, chapters: full.chapters.slice(0, 2) }} onJump={() => {}} onClose={() => {}} />
      </MindMapServicesProvider>,
    );
    await waitFor(() => expect(screen.getByText("已按目录生成基础结构骨架（AI 只生成了 2 个节点）")).toBeTruthy());
    expect(aiMindMapServices.minNodes).toBe(MINDMAP_LIMITS.MIN_NODES);
    expect(labels()).toEqual(expect.arrayContaining(["第1章 创业", "第2章 创业"]));
    expect(labels()).not.toContain("唯一分支");
  });

  it("without a model the AI map fails with the error the view tells apart as 'no model'", async () => {
    const e = await aiMindMapServices.generateAiMindMap(full, () => {}, "business", () => {}).catch((x: unknown) => x);
    expect(isNoModelError(e)).toBe(true);
    expect(isNoModelError(new Error("HTTP 500"))).toBe(false);
  });
});
