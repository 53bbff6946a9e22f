import { describe, expect, it } from "vitest";
import type { MindMapNode } from "../../../notes/mindmap";
import { cutText, frameworkFromAssets, mindMapFromAssets, summaryFromAssets } from "./fromAssets";
import { makeAssets } from "./testkit";

const score = { visual: 0, emotion: 0, insight: 0, action: 0, total: 9, level: "神句" as const, scoredBy: "local" as const };


const concept = (term: string, plain = `${term}的解释`, chapter = "第 1 章") => ({ term, plain, evidence: "", chapter });
const method = (action: string, steps: string[], scope = "", chapter = "") => ({ action, steps, scope, chapter });
const quote = (text: string) => ({ text, chapter: "第 2 章", verbatim: true, score });
const scene = (text: string) => ({ text, turn: "", chapter: "第 3 章", platform: "both" as const });
const shape = (n: MindMapNode): unknown => (n.children.length ? [n.text, n.kind, n.children.map(shape)] : [n.text, n.kind]);

describe("framework and summary from materials", () => {
  it("concepts then methods; outline branches only with points; the thesis as logic line", () => {
    const assets = makeAssets({
      coordinate: { domain: "创业", thesis: "先验证再扩张" },
      concepts: [concept("MVP"), concept("转型", "换方向", " ")],
      methods: [method("做实验", ["列假设", "测数据"], "", "第 4 章"), method("复盘", [], "每周一次")],
      quotes: [quote("一"), quote("少即是多")],
    });
    expect(frameworkFromAssets(assets, "精益创业")).toEqual({
      logicLine: "先验证再扩张",
      concepts: [
        { term: "MVP", explain: "MVP的解释", where: "第 1 章" },
        { term: "转型", explain: "换方向" },
        { term: "做实验", explain: "列假设；测数据", steps: ["列假设", "测数据"], where: "第 4 章" },
        { term: "复盘", explain: "每周一次" },
      ],
      outline: [
        { title: "核心概念", points: ["MVP", "转型"] },
        { title: "可操作方法", points: ["做实验", "复盘"] },
        { title: "高分红句", points: ["少即是多"] },
      ],
    });
  });

  it("15 concepts and one quote give 核心概念 (12 points) and 高分红句 (1 point) only", () => {
    const assets = makeAssets({ concepts: Array.from({ length: 15 }, (_, i) => concept(`概念${i}`)), quotes: [quote("金句一条")] });
    expect(frameworkFromAssets(assets, "书").outline.map((n) => [n.title, n.points.length])).toEqual([
      ["核心概念", 12],
      ["高分红句", 1],
    ]);
  });

  it.each([
    ["no thesis: title and domain; the summary shows the domain", { domain: "创业", thesis: "" }, "《精益创业》· 创业", { question: "", solution: "创业" }],
    ["thesis and no domain", { domain: "", thesis: "先验证" }, "先验证", { question: "先验证", solution: "" }],
  ])("%s", (_name, coordinate, logicLine, summary) => {
    const assets = makeAssets({ coordinate, concepts: ["a1", "b2", "c3", "d4", "e5", "f6"].map((t) => concept(t)) });
    expect(frameworkFromAssets(assets, "精益创业").logicLine).toBe(logicLine);
    expect(summaryFromAssets(assets)).toEqual({ ...summary, bullets: ["a1", "b2", "c3", "d4", "e5"] });
  });
});

describe("mind map from materials", () => {
  it.each([
    ["short text stays, white space goes", " 少 即是多 ", 20, "少即是多"],
    ["a title of 30 characters without marks keeps 18", "一".repeat(30), 18, "一".repeat(18)],
    ["cut at the last mark in the second half", "第一部分很长的说明，第二部分也很长的说明还在继续", 18, "第一部分很长的说明"],
    ["a mark in the first half is not used", "短，后面是一段没有任何标点的很长很长的文字", 18, "短，后面是一段没有任何标点的很长很长"],
  ])("cut: %s", (_name, text, n, want) => {
    expect(cutText(text, n)).toBe(want);
  });

  it("builds the four branches with their leaves, notes and chapters", () => {
    const assets = makeAssets({
      coordinate: { domain: "创业", thesis: "创业是一种在极端不确定条件下打造新产品的组织，核心在于验证式学习" },
      concepts: [concept("MVP", "用最少的成本验证假设的产品，也是学习的起点和终点"), concept("转型", ""), concept("飞轮"), concept("第四个")],
      methods: [method("做实验", ["列假设", "测数据"], "新产品"), method("复盘", [], "", "第 5 章")],
      scenes: [scene("做了半年没人用"), scene("不知道该不该转型"), scene("第三个")],
      quotes: [quote("少即是多"), quote("第二句")],
    });
    const doc = mindMapFromAssets(assets, "精益创业", 7);
    expect(shape(doc.root)).toEqual([
      "精益创业",
      "root",
      [
        ["为什么会这样", "concept", [["MVP", "concept", [["用最少的成本验证假设的产品", "concept"]]], ["转型", "concept"], ["飞轮", "concept", [["飞轮的解释", "concept"]]]]],
        ["具体怎么做", "relation", [["做实验", "relation", [["列假设", "relation"]]], ["复盘", "relation"]]],
        ["你是不是也这样", "example", [["做了半年没人用", "example"], ["不知道该不该转型", "example"]]],
        ["记住这一句", "emphasis", [["少即是多", "emphasis"]]],
      ],
    ]);
    expect([doc.engine, doc.generatedAt, doc.root.note]).toEqual(["local-heuristic", 7, "创业是一种在极端不确定条件下打造新产品的组织"]);
    const [why, how, , remember] = doc.root.children;
    expect([why.children[0].note, why.children[0].ref, how.children[0].note, how.children[1].ref]).toEqual(["用最少的成本验证假设的产品，也是学习的起点和终点", { chapter: "第 1 章" }, "新产品", { chapter: "第 5 章" }]);
    expect(remember.children[0].note).toBe("第 2 章 · 神句");
    const ids: string[] = [];
    const walk = (n: MindMapNode) => (ids.push(n.id), n.children.forEach(walk));
    walk(doc.root);
    expect(new Set(ids).size).toBe(ids.length);
    expect(why.id).toBe("n6");
  });

  it("materials with nothing to show give one empty branch 核心概念", () => {
    const doc = mindMapFromAssets(makeAssets(), "", 1);
    expect(shape(doc.root)).toEqual(["全书", "root", [["核心概念", "concept"]]]);
    expect(doc.root.note).toBeUndefined();
  });
});
