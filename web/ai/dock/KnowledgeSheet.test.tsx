// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerDockOpener, saveBookAnalysis, setCurrentAnalysis } from "../cache";
import { sampleAnalysis, scoredQuote, useMemoryStorage } from "../cache/testkit";
import { KnowledgeSheet } from "./KnowledgeSheet";
import { sheetItems } from "./knowledgeSheet";

beforeEach(() => useMemoryStorage());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  registerDockOpener(null);
});

const analysis = sampleAnalysis("b1", {}, { domain: "心理学", thesis: "习惯决定命运", scenes: 1, cases: 0 });
analysis.assets.concepts = [{ term: "微习惯", plain: "小到不会失败", evidence: "", chapter: "第 2 章" }];
analysis.assets.methods = [{ action: "两分钟法则", steps: ["缩小", "开始"], scope: "", chapter: "" }];
analysis.assets.quotes = [scoredQuote("习惯是复利"), { ...scoredQuote("转述的话"), verbatim: false, chapter: "" }];
analysis.assets.cases = [
  { summary: "戒烟", type: "故事", hookAt: "开头" },
  { summary: "跑步", type: "", hookAt: "结尾" },
];

describe("knowledge sheet", () => {
  it.each([
    ["concepts", [{ title: "微习惯", body: "小到不会失败", chapter: "第 2 章" }]],
    ["methods", [{ title: "两分钟法则", body: "1. 缩小  2. 开始", chapter: undefined }]],
    ["quotes", [{ title: "习惯是复利", body: undefined, chapter: "第 1 章" }, { title: "转述的话", body: "（转述）", chapter: undefined }]],
    ["scenes", [{ title: "场景 0", chapter: "第 1 章" }]],
    ["cases", [{ title: "戒烟", body: "类型：故事 · 位置：开头" }, { title: "跑步", body: "位置：结尾" }]],
  ] as const)("lists %s", (category, items) => {
    expect(sheetItems(analysis.assets, category)).toEqual(items);
  });

  it("without an analysis offers the breakdown, which goes through the dock's opener", () => {
    const opener = vi.fn();
    registerDockOpener(opener);
    render(<KnowledgeSheet bookId="b1" title="微习惯" />);
    expect(screen.getByText("这本书还没拆过。")).toBeTruthy();
    fireEvent.click(screen.getByText("拆解这本书"));
    expect(opener).toHaveBeenCalledWith("creator");
  });

  it("shows the materials with their counts, by category, and follows a new analysis of the book", () => {
    saveBookAnalysis({ ...analysis, assets: { ...analysis.assets, coordinate: { domain: "", thesis: "" } } });
    const { container } = render(<KnowledgeSheet bookId="b1" title="微习惯" />);
    expect(screen.getByText("未标注领域")).toBeTruthy();
    expect(screen.getByText("暂无一句话主论点")).toBeTruthy();
    expect(container.querySelector(".ai-sheet-counts")!.textContent).toBe("概念 1方法 1金句 2场景 1案例 2");
    expect(container.querySelector(".ai-sheet-section")!.textContent).toBe("核心概念（1）");
    fireEvent.click(screen.getByRole("tab", { name: "原句金句 2" }));
    expect([...container.querySelectorAll(".ai-sheet-list li")].map((li) => li.textContent)).toEqual(["习惯是复利第 1 章", "转述的话（转述）"]);

    act(() => void setCurrentAnalysis({ ...analysis, source: "local" }));
    expect(screen.getByText("心理学")).toBeTruthy();
    expect(screen.getByText("习惯决定命运")).toBeTruthy();
  });

  it("an empty category says so", () => {
    saveBookAnalysis({ ...analysis, assets: { ...analysis.assets, concepts: [] } });
    render(<KnowledgeSheet bookId="b1" title="微习惯" />);
    expect(screen.getByText("这一类还没有内容")).toBeTruthy();
  });
});
