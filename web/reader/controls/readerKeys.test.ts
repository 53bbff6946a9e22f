// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { bubbleKeyAction, captureKeyAction } from "./readerKeys";
import { ESCAPE_ORDER, layerRank, readerEscapeTarget, type ReaderLayer } from "./layers";

const el = (tag: string) => document.createElement(tag);
const key = (k: string, o: { shift?: boolean; ctrl?: boolean; meta?: boolean; alt?: boolean; target?: EventTarget; composing?: boolean; code?: number } = {}) => ({
  key: k,
  shiftKey: !!o.shift,
  ctrlKey: !!o.ctrl,
  metaKey: !!o.meta,
  altKey: !!o.alt,
  isComposing: !!o.composing,
  keyCode: o.code ?? 0,
  target: o.target ?? document.body,
});

describe("the reader's keys", () => {
  it.each([
    // key, options, capture phase, bubbling phase
    ["f", {}, "focus", null],
    ["F", {}, "focus", null],
    ["f", { target: el("input") }, null, null],
    ["f", { target: el("select") }, null, null],
    ["f", { ctrl: true }, null, null],
    ["f", { alt: true }, null, null],
    ["f", { composing: true }, null, null],
    ["?", {}, "shortcuts", null],
    ["/", { shift: true }, "shortcuts", null],
    ["/", {}, null, null],
    ["?", { target: el("input") }, "shortcuts", null],
    ["?", { target: el("textarea") }, null, null],
    ["?", { code: 229 }, null, null],
    ["+", {}, null, "zoomIn"],
    ["=", {}, null, "zoomIn"],
    ["-", {}, null, "zoomOut"],
    ["_", {}, null, "zoomOut"],
    ["0", {}, null, "fitPage"],
    ["+", { ctrl: true }, null, null],
    ["+", { meta: true }, null, null],
    ["+", { target: el("input") }, null, null],
    ["0", { composing: true }, null, null],
    ["x", {}, null, null],
  ] as const)("%s %o → capture %s, bubbling %s", (k, o, capture, bubble) => {
    expect(captureKeyAction(key(k, o))).toBe(capture);
    expect(bubbleKeyAction(key(k, o))).toBe(bubble);
  });

  it("the zoom keys leave editable elements alone, F does not look at them", () => {
    const div = el("div");
    Object.defineProperty(div, "isContentEditable", { value: true });
    expect(bubbleKeyAction(key("+", { target: div }))).toBeNull();
    expect(captureKeyAction(key("f", { target: div }))).toBe("focus");
  });
});

describe("Escape order", () => {
  it.each([
    [["focus", "editor"], "focus"],
    [["editor"], "editor"],
    [["selection", "shortcuts", "settings"], "selection"],
    [["search", "marks"], "marks"],
    [["search"], "search"],
    [["account", "dock", "bookmarks"], "account"],
    [[], null],
  ] as [ReaderLayer[], ReaderLayer | null][])("%j → %s", (open, target) => {
    expect(readerEscapeTarget(open)).toBe(target);
  });

  it("ranks follow the order and sit between the root and dialogs", () => {
    const ranks = ESCAPE_ORDER.map(layerRank);
    for (let i = 1; i < ranks.length; i++) expect(ranks[i]).toBeLessThan(ranks[i - 1]);
    expect(Math.min(...ranks)).toBeGreaterThan(0);
    expect(Math.max(...ranks)).toBeLessThan(1000);
  });
});
