import { describe, expect, it } from "vitest";
import { hitTestNode, layoutMindMap } from "./layout";
import { toggleCollapsed } from "./model";
import { isWideChar, measureMindMapText, wrapNodeText } from "./text";
import type { MindMapNode } from "./types";

const leaf = (id: string, text = id): MindMapNode => ({ id, text, kind: "concept", children: [] });
const root = (children: MindMapNode[], text = "书"): MindMapNode => ({ id: "root", text, kind: "root", children });

describe("node text", () => {
  it.each([
    ["中", true],
    ["。", true],
    ["가", true],
    ["Ａ", true],
    ["a", false],
    ["‐", false],
  ])("%s wide: %s", (ch, wide) => expect(isWideChar(ch)).toBe(wide));

  it("measures by character class", () => {
    expect(measureMindMapText("中 il A9x", 10)).toBeCloseTo((1 + 0.32 + 0.28 * 2 + 0.32 + 0.62 * 2 + 0.53) * 10);
  });

  it.each<[string, string, number, string[]]>([
    ["an empty text", "", 210, [""]],
    ["a long word", "x".repeat(300), 210, ["x".repeat(300)]],
    ["30 CJK characters", "汉".repeat(30), 210, ["汉".repeat(16), "汉".repeat(14)]],
    ["line breaks and an empty part", "ab\r\n\ncd", 210, ["ab", "", "cd"]],
    ["words, no space at a line start", "aaaa bbbb cccc", 50, ["aaaa", "bbbb", "cccc"]],
    ["trailing blanks", "ab \t", 210, ["ab \t".replace(/[ \t]+$/, "")]],
  ])("wraps %s", (_name, text, max, lines) => {
    expect(wrapNodeText(text, max, 13)).toEqual(lines);
  });
});

describe("mind map layout", () => {
  it("lays out the worked example", () => {
    const layout = layoutMindMap(root([leaf("a", "A"), leaf("b", "B"), leaf("c", "C")]), { balanced: true });
    const at = Object.fromEntries(layout.nodes.map((n) => [n.id, [n.x, n.y, n.w, n.h, n.side]]));
    expect(at).toEqual({
      root: [72, 37, 33, 32, "right"],
      a: [149, 16, 28, 32, "right"],
      b: [149, 58, 28, 32, "right"],
      c: [0, 37, 28, 32, "left"],
    });
    expect([layout.width, layout.height]).toEqual([177, 74]);
    expect(layout.edges[0]).toEqual({ parentId: "root", childId: "a", x1: 105, y1: 37, x2: 149, y2: 16 });
    expect(layout.edges[2]).toEqual({ parentId: "root", childId: "c", x1: 72, y1: 37, x2: 28, y2: 37 });
  });

  it("an empty text is one empty line, 28 × 32", () => {
    const [n] = layoutMindMap(root([], "")).nodes;
    expect([n.lines, n.w, n.h]).toEqual([[""], 28, 32]);
  });

  it.each([
    [2, 2, 0],
    [5, 3, 2],
  ])("balanced with %i children puts %i right and %i left", (count, right, left) => {
    const kids = Array.from({ length: count }, (_, i) => leaf(`c${i}`));
    const layout = layoutMindMap(root(kids), { balanced: true });
    const sides = layout.nodes.slice(1).map((n) => n.side);
    expect(sides.filter((s) => s === "right")).toHaveLength(right);
    expect(sides.filter((s) => s === "left")).toHaveLength(left);
    if (left) expect(layout.nodes.slice(1).map((n) => n.side)).toEqual(["right", "right", "right", "left", "left"]);
  });

  it("a parent sits between its first and last child and a subtree is at least the node's height", () => {
    const two = { ...leaf("p", "第一行\n第二行\n第三行"), children: [leaf("x")] };
    const layout = layoutMindMap(root([two, { ...leaf("q"), children: [leaf("y"), leaf("z")] }]));
    const byId = Object.fromEntries(layout.nodes.map((n) => [n.id, n]));
    expect(byId.q.y).toBe((byId.y.y + byId.z.y) / 2);
    expect(byId.p.h).toBe(68);
    expect(byId.p.y - byId.p.h / 2).toBe(0);
    expect(byId.q.y - byId.q.h / 2).toBeGreaterThanOrEqual(byId.p.y + byId.p.h / 2 + 10 - 1e-9 - 32);
    expect(layout.nodes.map((n) => n.id)).toEqual(["root", "p", "x", "q", "y", "z"]);
  });

  it("a collapsed node hides its subtree but keeps its child count", () => {
    const doc = { title: "t", engine: "manual", generatedAt: 0, root: root([{ ...leaf("a"), children: [leaf("a1"), leaf("a2")] }, leaf("b")]) };
    const folded = toggleCollapsed(doc, "a");
    const layout = layoutMindMap(folded.root);
    expect(layout.nodes.map((n) => n.id)).toEqual(["root", "a", "b"]);
    expect(layout.edges.map((e) => e.childId)).toEqual(["a", "b"]);
    const a = layout.nodes[1];
    expect([a.collapsed, a.hasChildren, a.childCount]).toEqual([true, true, 2]);
  });

  it("hit-tests with edges included, last node first", () => {
    const layout = layoutMindMap(root([leaf("a", "A"), leaf("b", "B"), leaf("c", "C")]), { balanced: true });
    expect(hitTestNode(layout, 149, 0)?.id).toBe("a");
    expect(hitTestNode(layout, 177, 74)?.id).toBe("b");
    expect(hitTestNode(layout, 40, 37)).toBeNull();
    expect(hitTestNode(layout, 72, 21)?.id).toBe("root");
  });
});
