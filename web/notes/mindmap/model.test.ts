import { describe, expect, it } from "vitest";
import {
  addChildNode,
  countNodes,
  deleteNode,
  expandToDepth,
  findNode,
  findParent,
  insertChildNode,
  moveNode,
  nextNodeId,
  setAllCollapsed,
  toggleCollapsed,
  updateNode,
} from "./model";
import type { MindMapDoc, MindMapNode } from "./types";

const n = (id: string, children: MindMapNode[] = [], extra: Partial<MindMapNode> = {}): MindMapNode => ({ id, text: id.toUpperCase(), kind: "concept", children, ...extra });

/** root ─ a ─ a1 ─ a1x
 *       │    └ a2
 *       └ b */
function sample(engine = "llm"): MindMapDoc {
  return {
    title: "书",
    engine,
    generatedAt: 123,
    root: { ...n("root", [n("a", [n("a1", [n("a1x")]), n("a2")]), n("b")]), kind: "root" },
  };
}
const ids = (node: MindMapNode) => node.children.map((c) => c.id);

describe("mind map queries", () => {
  it("finds nodes and parents and counts hidden ones", () => {
    const doc = expandToDepth(sample(), 2);
    expect(findNode(doc.root, "a1x")?.text).toBe("A1X");
    expect(findParent(doc.root, "a1x")?.id).toBe("a1");
    expect(findParent(doc.root, "root")).toBeNull();
    expect(findNode(doc.root, "zz")).toBeNull();
    expect(countNodes(doc)).toBe(6);
  });

  it.each([
    [["root", "o1", "o9"], "n1"],
    [["root", "n7", "n12"], "n13"],
    [["root", "n", "nx3", "N4", "n02"], "n3"],
  ])("next id among %j is %s", (list, next) => {
    const root = n(list[0], list.slice(1).map((id) => n(id)));
    expect(nextNodeId(root)).toBe(next);
  });
});

describe("mind map edits", () => {
  it.each<[string, (d: MindMapDoc) => MindMapDoc]>([
    ["delete the root", (d) => deleteNode(d, "root")],
    ["delete a missing node", (d) => deleteNode(d, "zz")],
    ["move the root", (d) => moveNode(d, "root", "b")],
    ["move under its own child", (d) => moveNode(d, "a", "a1")],
    ["move under its own grandchild", (d) => moveNode(d, "a", "a1x")],
    ["move onto itself", (d) => moveNode(d, "a", "a")],
    ["move a missing node", (d) => moveNode(d, "zz", "b")],
    ["move under a missing parent", (d) => moveNode(d, "a2", "zz")],
    ["add under a missing parent", (d) => addChildNode(d, "zz", "x")],
    ["insert under a missing parent", (d) => insertChildNode(d, "zz", 0, "x")],
    ["update a missing node", (d) => updateNode(d, "zz", { text: "x" })],
    ["toggle a leaf", (d) => toggleCollapsed(d, "b")],
    ["toggle a missing node", (d) => toggleCollapsed(d, "zz")],
  ])("%s returns the same document", (_name, edit) => {
    const doc = sample();
    expect(edit(doc)).toBe(doc);
  });

  it("adds a child with a fresh id, trimmed text and no absent keys, and expands the parent", () => {
    const doc = toggleCollapsed(sample(), "a");
    const next = addChildNode(doc, "a", "  新想法  ");
    const added = findNode(next.root, "n1")!;
    expect(added).toEqual({ id: "n1", text: "新想法", kind: "custom", children: [] });
    expect(Object.keys(added)).toEqual(["id", "text", "kind", "children"]);
    expect(findNode(next.root, "a")!.collapsed).toBe(false);
    expect(ids(findNode(next.root, "a")!)).toEqual(["a1", "a2", "n1"]);
    // untouched subtrees are shared, the path is copied, the input is unchanged
    expect(next.root.children[1]).toBe(doc.root.children[1]);
    expect(findNode(next.root, "a1")).toBe(findNode(doc.root, "a1"));
    expect(next.root).not.toBe(doc.root);
    expect(ids(findNode(doc.root, "a")!)).toEqual(["a1", "a2"]);
    expect(addChildNode(doc, "b", "", "concept", { blockIdx: 4 }).root.children[1].children[0]).toEqual({
      id: "n1",
      text: "新节点",
      kind: "concept",
      ref: { blockIdx: 4 },
      children: [],
    });
  });

  it.each([
    [-5, ["n1", "a1", "a2"]],
    [1, ["a1", "n1", "a2"]],
    [9, ["a1", "a2", "n1"]],
  ])("inserts at index %i clamped", (index, order) => {
    expect(ids(findNode(insertChildNode(sample(), "a", index, "x").root, "a")!)).toEqual(order);
  });

  it("updates a node into a new document even with equal values", () => {
    const doc = sample();
    const same = updateNode(doc, "b", { text: "B" });
    expect(same).not.toBe(doc);
    expect(same.engine).toBe("manual");
    const next = updateNode(doc, "b", { note: "说明", collapsed: true });
    expect(findNode(next.root, "b")).toEqual({ ...n("b"), note: "说明", collapsed: true });
    expect(next.title).toBe("书");
    expect(next.generatedAt).toBe(123);
  });

  it("deletes a subtree", () => {
    const next = deleteNode(sample(), "a1");
    expect(ids(findNode(next.root, "a")!)).toEqual(["a2"]);
    expect(countNodes(next)).toBe(4);
  });

  it.each([
    ["to index 0 of its own parent", "a2", "a", 0, "a", ["a2", "a1"]],
    ["to the end of its own parent", "a1", "a", -1, "a", ["a2", "a1"]],
    ["past the end of the shortened list", "a1", "a", 2, "a", ["a2", "a1"]],
    ["under another parent, last", "a1", "b", -1, "b", ["a1"]],
    ["under the root at index 1", "a2", "root", 1, "root", ["a", "a2", "b"]],
  ])("moves a node %s", (_name, id, parent, index, check, order) => {
    const next = moveNode(sample(), id, parent, index);
    expect(ids(findNode(next.root, check)!)).toEqual(order);
    expect(next.engine).toBe("manual");
    expect(countNodes(next)).toBe(6);
  });

  it("moving into a collapsed parent expands it and keeps the moved subtree", () => {
    const doc = { ...sample(), root: { ...sample().root } };
    const folded = toggleCollapsed(doc, "a");
    const next = moveNode(folded, "b", "a");
    expect(findNode(next.root, "a")!.collapsed).toBe(false);
    const moved = moveNode(next, "a1", "b");
    expect(findNode(moved.root, "a1")).toBe(findNode(next.root, "a1"));
  });

  it("folding keeps the engine, content edits make it manual", () => {
    const doc = sample("llm");
    expect(toggleCollapsed(doc, "a").engine).toBe("llm");
    expect(setAllCollapsed(doc, true).engine).toBe("llm");
    expect(expandToDepth(doc, 2).engine).toBe("llm");
    expect(updateNode(doc, "a", { text: "改名" }).engine).toBe("manual");
    expect(addChildNode(doc, "a", "x").engine).toBe("manual");
    expect(deleteNode(doc, "b").engine).toBe("manual");
  });

  it("folds all, expands to a depth, and leaves lose the fold key", () => {
    const doc = sample();
    const withLeafKey: MindMapDoc = { ...doc, root: { ...doc.root, children: [doc.root.children[0], { ...n("b"), collapsed: true }] } };
    const all = setAllCollapsed(withLeafKey, true);
    expect(all.root.collapsed).toBe(true);
    expect(findNode(all.root, "a1")!.collapsed).toBe(true);
    expect("collapsed" in findNode(all.root, "b")!).toBe(false);
    expect("collapsed" in findNode(all.root, "a1x")!).toBe(false);
    const two = expandToDepth(doc, 2);
    expect([two.root.collapsed, findNode(two.root, "a")!.collapsed, findNode(two.root, "a1")!.collapsed]).toEqual([false, true, true]);
    const none = setAllCollapsed(doc, false);
    expect(setAllCollapsed(none, false)).toBe(none);
  });
});
