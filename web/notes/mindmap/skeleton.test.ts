import { describe, expect, it } from "vitest";
import { tocSkeletonMindMap } from "./skeleton";

const ch = (title: string, level: number, blockIdx: number, text = "") => ({ title, level, blockIdx, text });

describe("table-of-contents skeleton", () => {
  it("makes chapter branches with up to three opening lines, leaving front matter out", () => {
    const doc = tocSkeletonMindMap(
      "书",
      [ch("目录", 1, 0), ch("第一章", 1, 2, "第一章\n这是第一句话。短。这是第二句话！这是第三句话？这是第四句话。"), ch("1.1 小节", 2, 5), ch("第二章", 1, 9)],
      7,
    )!;
    expect(doc.engine).toBe("local-heuristic");
    expect(doc.generatedAt).toBe(7);
    expect(doc.root.children.map((c) => [c.id, c.text, c.ref])).toEqual([
      ["o1", "第一章", { blockIdx: 2 }],
      ["o5", "第二章", { blockIdx: 9 }],
    ]);
    expect(doc.root.children[0].children.map((c) => c.text)).toEqual(["这是第一句话", "这是第二句话", "这是第三句话"]);
  });

  it("goes one level deeper when the top level has a single chapter", () => {
    const doc = tocSkeletonMindMap("书", [ch("书名", 1, 0), ch("第一章", 2, 3), ch("第二章", 2, 8)])!;
    expect(doc.root.children.map((c) => c.text)).toEqual(["书名", "第一章", "第二章"]);
  });

  it.each([
    ["no chapters", []],
    ["one chapter", [ch("全文", 1, 0)]],
    ["only front matter", [ch("封面", 1, 0), ch("Contents", 1, 1), ch("第一章", 1, 2)]],
  ])("gives nothing for %s", (_name, chapters) => {
    expect(tocSkeletonMindMap("书", chapters)).toBeNull();
  });
});
