import { describe, expect, it } from "vitest";
import type { ChapterText } from "../../../formats";
import type { MindMapNode } from "../../../notes/mindmap";
import { accumulateDraftNodes, labelSimilarity, mergeSimilarNodes, splitLongLabels, type DraftNode, type PieceOutline } from "./draft";
import { parseMapAnswer } from "./mapAnswer";
import { draftNodesToDoc, draftNodesToMermaid, extractMermaid, mindmapToMermaid, parseMermaidMindmap } from "./mermaid";
import { buildOutlineMindMap } from "./outline";
import { cutIntoBlocks, splitIntoPieces } from "./pieces";
import { autoRepair, draftStats, validateMindMap } from "./validate";

const shape = (n: MindMapNode): unknown => (n.children.length ? [n.text, n.kind, n.children.map(shape)] : [n.text, n.kind]);
const chapter = (title: string, text: string, blockIdx = 0, level = 1): ChapterText => ({ title, text, level, blockIdx });
const outline = (chunkId: string, coreArguments: string[], keyConcepts: string[] = [], importantCases: string[] = []): PieceOutline => ({
  chunkId,
  chapterIndex: 0,
  coreArguments,
  keyConcepts,
  importantCases,
});
const leaf = (id: string, label: string, sources = ["ch0"], children: DraftNode[] = []): DraftNode => ({ id, label, level: 1, children, sourceChunkIds: sources });

describe("cutting chapters into pieces", () => {
  it("paragraphs of 1,000 characters go two to a block", () => {
    const text = Array.from({ length: 25 }, (_, i) => String(i % 10).repeat(1000)).join("\n\n");
    const blocks = cutIntoBlocks(text);
    expect(blocks.map((b) => b.length)).toEqual([...new Array(12).fill(2002), 1000]);
  });

  it("a paragraph of 12,000 characters becomes slices of 5,000, 5,000 and 2,000 after the block before it", () => {
    expect(cutIntoBlocks(`前言\n\n${"长".repeat(12000)}\n\n后记`).map((b) => b.length)).toEqual([2, 5000, 5000, 2000, 2]);
  });

  it("numbers pieces by chapter and block, skipping empty chapters; a book without chapters is 全文", () => {
    const long = Array.from({ length: 5 }, () => "甲".repeat(2500)).join("\n\n");
    const pieces = splitIntoPieces({ text: "", truncated: false, chapters: [chapter("一", " 短 "), chapter("空", "  "), chapter("三", long)] });
    expect(pieces.map((p) => [p.id, p.chapterIndex, p.blockIndex, p.title])).toEqual([
      ["ch0", 0, 0, "一"],
      ["ch2_block0", 2, 0, "三"],
      ["ch2_block1", 2, 1, "三"],
      ["ch2_block2", 2, 2, "三"],
      ["ch2_block3", 2, 3, "三"],
      ["ch2_block4", 2, 4, "三"],
    ]);
    expect(pieces[0].text).toBe("短");
    expect(splitIntoPieces({ text: " 正文 ", truncated: false, chapters: [] }).map((p) => [p.id, p.title, p.text])).toEqual([["ch0", "全文", "正文"]]);
    expect(splitIntoPieces({ text: "  ", truncated: false, chapters: [] })).toEqual([]);
  });
});

describe("reading a piece's answer", () => {
  it.each([
    [
      "fenced JSON; blank items dropped, numbers kept as text",
      '```json\n{"coreArguments": [" 先验证再扩张 ", ""], "keyConcepts": ["MVP", 3], "importantCases": []}\n```',
      { coreArguments: ["先验证再扩张"], keyConcepts: ["MVP", "3"], importantCases: [] },
    ],
    [
      "broken JSON is read key by key; one-character items dropped",
      '好的：{"coreArguments": ["快速 迭代", "x"], "keyConcepts": ["认知 偏差", \'锚定\'], "importantCases": [',
      { coreArguments: ["快速迭代"], keyConcepts: ["认知偏差", "锚定"], importantCases: [] },
    ],
  ])("%s", (_name, answer, want) => {
    expect(parseMapAnswer(answer)).toEqual(want);
  });

  it.each([
    ["  ", "模型返回了空内容"],
    ["我不知道", "无法解析模型返回的结构"],
    ['{"coreArguments": [], "other": ["x"]}', "无法解析模型返回的结构"],
  ])("%j fails with %s", (answer, message) => {
    expect(() => parseMapAnswer(answer)).toThrow(message);
  });
});

describe("draft nodes", () => {
  it("arguments carry the piece's concepts and cases; a piece without arguments lends its concepts; ids count over the run", () => {
    const ids = { next: 1 };
    const nodes = accumulateDraftNodes([], [outline("ch0", ["论点一", "论点二", "论点三", "论点四"], ["c1", "c2", "c3", "c4", "c5", "c6"], ["x1", "x2", "x3", "x4"])], ids);
    expect(nodes.map((n) => n.label)).toEqual(["论点一", "论点二", "论点三"]);
    expect(nodes[0].children.map((c) => `${c.id}:${c.label}`)).toEqual(["c_2:c1", "c_3:c2", "c_4:c3", "c_5:c4", "c_6:c5", "x_7:x1", "x_8:x2", "x_9:x3"]);
    expect(nodes[1].id).toBe("n_10");
    accumulateDraftNodes(nodes, [{ ...outline("ch1", [], ["概念甲", "概念乙", "概念丙", "概念丁"]) }, { ...outline("ch2", ["失败"]), error: "429" }], ids);
    expect(nodes.slice(3).map((n) => [n.id, n.label, n.children.length, n.sourceChunkIds])).toEqual([
      ["k_28", "概念甲", 0, ["ch1"]],
      ["k_29", "概念乙", 0, ["ch1"]],
      ["k_30", "概念丙", 0, ["ch1"]],
    ]);
    const long = accumulateDraftNodes([], [outline("ch3", [`  很长\n的论点${"字".repeat(50)}`])], ids);
    expect(long[0].label).toBe(`很长 的论点${"字".repeat(34)}…`);
  });

  it.each([
    ["学习循环", "构建测量学习循环", 0.8],
    ["完美计划掩盖真实需求", "完美计划掩盖需求", 0.6],
    ["同 一", "同一", 1],
    ["", "x", 0],
    ["甲", "乙", 0],
  ])("similarity of %s and %s is %f", (a, b, want) => {
    expect(labelSimilarity(a, b)).toBeCloseTo(want);
  });

  it("merges similar nodes into groups with their children (first 5) and source ids; at most 12 groups", () => {
    const kids = (p: string, n: number) => Array.from({ length: n }, (_, i) => ({ ...leaf(`${p}${i}`, `${p}${i}`), level: 2 }));
    const merged = mergeSimilarNodes([
      leaf("n_1", "学习循环", ["ch0"], kids("a", 3)),
      leaf("n_2", "完美计划掩盖真实需求", ["ch1"]),
      leaf("n_3", "构建测量学习循环", ["ch2", "ch0"], kids("b", 4)),
      leaf("n_4", "完美计划掩盖需求", ["ch3"]),
    ]);
    expect(merged.map((g) => [g.id, g.label, g.children.map((c) => c.id), g.sourceChunkIds])).toEqual([
      ["n_1", "学习循环", ["a0", "a1", "a2", "b0", "b1"], ["ch0", "ch2"]],
      ["n_2", "完美计划掩盖真实需求", [], ["ch1"]],
      ["n_4", "完美计划掩盖需求", [], ["ch3"]],
    ]);
    const many = Array.from({ length: 20 }, (_, i) => leaf(`n${i}`, `${"甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉"[i]}${i}号`));
    expect(mergeSimilarNodes(many)).toHaveLength(12);
  });

  it("splits listing labels into first-level nodes and takes children up when the map stays thin", () => {
    const child = { ...leaf("c_2", "子节点"), level: 2 };
    const split = splitLongLabels([leaf("n_1", "建立假设，快速验证；持续迭代", ["ch0"], [child]), leaf("n_3", "短，句")], 4);
    expect(split.map((n) => [n.id, n.label, n.level])).toEqual([
      ["n_1_s1", "建立假设", 1],
      ["n_1_s2", "快速验证", 1],
      ["n_1_s3", "持续迭代", 1],
      ["n_3", "短，句", 1],
    ]);
    const thin = splitLongLabels([leaf("n_1", "建立假设，快速验证", ["ch0"], [child])], 4);
    expect(thin.map((n) => [n.id, n.level, n.children.length])).toEqual([
      ["n_1_s1", 1, 0],
      ["n_1_s2", 1, 0],
      ["c_2_up", 1, 0],
    ]);
  });
});

describe("the check and the repair", () => {
  const roots = ["核心痛点", "底层模型", "执行 SOP", "边界条件"];
  it.each([
    ["too few nodes, few branches, no preset hit", { nodes: 3, long: 0, firstLevel: ["甲", "乙"] }, ["节点数 3 低于下限 4"], ["一级分支仅 2 个，结构偏简", "一级分支未命中预设维度（核心痛点、底层模型、执行 SOP、边界条件），仅命中 0 个 —— 已按模型输出保留"], 0],
    ["too many nodes", { nodes: 61, long: 0, firstLevel: ["核心痛点", "底层模型是什么", "执行SOP"] }, ["节点数 61 超过上限 60"], [], 3],
    ["long nodes warn only", { nodes: 10, long: 3, firstLevel: ["痛点", "模型", "边界"] }, [], ["超长节点占比 30%，不影响本次交付，可点「重新生成」重试"], 3],
  ])("%s", (_name, stats, issues, warnings, hits) => {
    const r = validateMindMap(stats, roots);
    expect([r.issues, r.warnings, r.hits, r.passed, r.ok]).toEqual([issues, warnings, hits, issues.length === 0, issues.length === 0]);
  });

  it("a thin draft is repaired by splitting its long labels", () => {
    const { nodes, report } = autoRepair([leaf("n_1", "建立假设，快速验证；持续迭代、小步试错")], []);
    expect(nodes.map((n) => n.label)).toEqual(["建立假设", "快速验证", "持续迭代", "小步试错"]);
    expect([report.passed, report.nodes]).toEqual([true, 4]);
    expect(draftStats(nodes).firstLevel).toHaveLength(4);
  });

  it("a crowded draft is merged; a draft that cannot be fixed comes back with its report", () => {
    const crowded = Array.from({ length: 35 }, (_, i) => leaf(`n${i}`, `同一主题${i % 3}`, ["ch0"], [{ ...leaf(`c${i}`, "子"), level: 2 }]));
    expect(validateMindMap(draftStats(crowded), []).issues).toEqual(["节点数 70 超过上限 60"]);
    const fixed = autoRepair(crowded, []);
    expect([fixed.report.passed, fixed.report.nodes, fixed.nodes.map((n) => n.children.length)]).toEqual([true, 18, [5, 5, 5]]);
    const hopeless = autoRepair([leaf("n_1", "孤")], []);
    expect([hopeless.report.passed, hopeless.report.issues]).toEqual([false, ["节点数 1 低于下限 4"]]);
  });
});

describe("Mermaid mindmap code", () => {
  it("parses indentation into the tree with kinds by depth", () => {
    const doc = parseMermaidMindmap("mindmap\n  root((书名))\n    核心\n      子项", "标题", 5)!;
    expect(shape(doc.root)).toEqual(["书名", "root", [["核心", "chapter", [["子项", "concept"]]]]]);
    expect([doc.root.id, doc.root.children[0].id, doc.engine, doc.title, doc.generatedAt]).toEqual(["n1", "n2", "llm", "标题", 5]);
  });

  it("reads bracketed texts, tabs and dedents; a root alone is nothing", () => {
    const code = "mindmap\n\troot((《书》))\n\t\tA[甲]\n\t\t\tB(乙)\n\t\t\t\tC{{丙}}\n\t\tD([丁])\n\t\t\t()\n\t\t\tE";
    expect(shape(parseMermaidMindmap(code, "t")!.root)).toEqual([
      "《书》",
      "root",
      [
        ["甲", "chapter", [["乙", "concept", [["{丙", "example"]]]]],
        ["丁", "chapter", [["E", "concept"]]],
      ],
    ]);
    expect(parseMermaidMindmap("mindmap\n  root((书))", "t")).toBeNull();
    expect(parseMermaidMindmap("\n\n", "t")).toBeNull();
  });

  it.each([
    ["an unlabelled fence after a json fence", '```json\n{"a":1}\n```\n```\nmindmap\n  root((书))\n    - 核心\n```', "mindmap\n  root((书))\n    核心"],
    ["a mermaid fence; decorators, bullets and a repeated mindmap line go", "说明\n```Mermaid\nmindmap\n  root((书))\n    * - 分支::icon(x)\n    mindmap\n\n    叶   \n```", "mindmap\n  root((书))\n    分支\n    叶"],
    ["no fence: from the word mindmap on", "好的\nmindmap\n  root((书))\n    核心\n```", "mindmap\n  root((书))\n    核心"],
  ])("extracts from %s", (_name, answer, want) => {
    expect(extractMermaid(answer)).toBe(want);
  });

  it("finds nothing in prose", () => {
    expect(extractMermaid("这本书讲了很多。")).toBeNull();
    expect(extractMermaid("```python\nprint(1)\n```")).toBeNull();
  });

  it("writes documents and drafts back as code that parses to the same tree", () => {
    const drafts = [leaf("n_1", "论点 (一)", ["ch0"], [{ ...leaf("c_2", "  "), level: 2 }]), leaf("n_3", "论点二")];
    const code = draftNodesToMermaid(drafts, "");
    expect(code).toBe("mindmap\n  root((未命名))\n    论点 一\n      未命名\n    论点二");
    const doc = draftNodesToDoc("书", drafts, 1);
    expect(shape(doc.root)).toEqual(["书", "root", [["论点 (一)", "chapter", [["  ", "concept"]]], ["论点二", "chapter"]]]);
    expect(doc.root.id).toBe("root");
    expect(draftNodesToDoc("", [], 1).root.text).toBe("全书");
    const parsed = parseMermaidMindmap(mindmapToMermaid(doc), "书")!;
    expect(shape(parsed.root)).toEqual(["书", "root", [["论点 一", "chapter", [["未命名", "concept"]]], ["论点二", "chapter"]]]);
    expect(mindmapToMermaid({ ...doc, title: "" }).split("\n")[1]).toBe("  root((书))");
  });
});

describe("the table-of-contents map", () => {
  it("drops front matter, keeps 14 chapters, each with up to three substantial lines", () => {
    const body = "第一条足够长的一句话在这里出现\n12.3、\n短句\n第一条足够长的一句话在这里出现\n第二条也足够长的句子在这里了\n第三条足够长的一句话继续写下去\n第四条不会出现";
    const chapters = [chapter("封面", "x"), chapter("  目录 ", "x"), ...Array.from({ length: 16 }, (_, i) => chapter(` 第 ${i + 1}  章 `, body, i * 10))];
    const doc = buildOutlineMindMap("书", chapters, 9)!;
    expect(doc.engine).toBe("local-heuristic");
    expect(doc.root.children).toHaveLength(14);
    const first = doc.root.children[0];
    expect([first.id, first.text, first.kind, first.ref]).toEqual(["o1", "第 1 章", "chapter", { blockIdx: 0 }]);
    expect(first.children.map((c) => c.text)).toEqual(["第一条足够长的一句话在这里出现", "第二条也足够长的句子在这里了", "第三条足够长的一句话继续写下去"]);
  });

  it("cuts a single chapter into parts by its paragraphs", () => {
    const paras = Array.from({ length: 13 }, (_, i) => `第${i + 1}段的内容足够长可以算作一段话甚至超过十八个字`);
    const doc = buildOutlineMindMap("书", [chapter("正文", paras.join("\n"), 4)], 1)!;
    // 13 paragraphs → 3 parts of 5, 5 and 3
    expect(doc.root.children.map((c) => [c.text, c.children.length, c.ref?.blockIdx])).toEqual([
      ["第1段的内容足够长可以算作一段话甚至…", 3, 4],
      ["第6段的内容足够长可以算作一段话甚至…", 3, 4],
      ["第11段的内容足够长可以算作一段话甚…", 3, 4],
    ]);
  });

  it.each([
    ["no usable chapter", [chapter("版权", "x"), chapter(" ", "y")]],
    ["one chapter with one paragraph", [chapter("正文", "只有这一段足够长的正文内容而已")]],
  ])("gives nothing for %s", (_name, chapters) => {
    expect(buildOutlineMindMap("书", chapters)).toBeNull();
  });
});
