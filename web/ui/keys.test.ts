// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { escapeTarget, isComposingKey, isTypingTarget, pushEscapeLayer } from "./keys";

const cleanups: (() => void)[] = [];
afterEach(() => cleanups.splice(0).forEach((f) => f()));

function press(key: string, init: KeyboardEventInit & { keyCode?: number } = {}, target: EventTarget = document.body): KeyboardEvent {
  const e = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  if (init.keyCode !== undefined) Object.defineProperty(e, "keyCode", { value: init.keyCode });
  target.dispatchEvent(e);
  return e;
}

describe("key targets", () => {
  it.each([
    ["input", true],
    ["textarea", true],
    ["select", true],
    ["div", false],
    ["button", false],
  ])("%s is a typing target: %s", (tag, typing) => {
    expect(isTypingTarget(document.createElement(tag))).toBe(typing);
  });
  it("an editable element is a typing target; null is not", () => {
    const div = document.createElement("div");
    Object.defineProperty(div, "isContentEditable", { value: true });
    expect(isTypingTarget(div)).toBe(true);
    expect(isTypingTarget(null)).toBe(false);
  });
  it("composition: isComposing or key code 229", () => {
    expect(isComposingKey({ isComposing: true, keyCode: 27 })).toBe(true);
    expect(isComposingKey({ isComposing: false, keyCode: 229 })).toBe(true);
    expect(isComposingKey({ isComposing: false, keyCode: 27 })).toBe(false);
  });
});

describe("the Escape stack", () => {
  it("escapeTarget: the highest rank, the latest of equal ranks, null when empty", () => {
    expect(escapeTarget([])).toBeNull();
    expect(escapeTarget([{ rank: 0, seq: 1 }, { rank: 50, seq: 2 }, { rank: 10, seq: 3 }])).toEqual({ rank: 50, seq: 2 });
    expect(escapeTarget([{ rank: 50, seq: 2 }, { rank: 50, seq: 7 }])).toEqual({ rank: 50, seq: 7 });
  });

  it("each Escape goes to the top layer only and goes no further", () => {
    const calls: string[] = [];
    const later = vi.fn();
    window.addEventListener("keydown", later);
    cleanups.push(() => window.removeEventListener("keydown", later));
    const removeRoot = pushEscapeLayer(0, () => calls.push("root"));
    const removePanel = pushEscapeLayer(120, () => calls.push("panel"));
    const removeDialog = pushEscapeLayer(1000, () => calls.push("dialog"));
    cleanups.push(removeRoot, removePanel);
    const e = press("Escape");
    expect(calls).toEqual(["dialog"]);
    expect(e.defaultPrevented).toBe(true);
    expect(later).not.toHaveBeenCalled();
    removeDialog();
    press("Escape");
    expect(calls).toEqual(["dialog", "panel"]);
  });

  it("ignores Escape during composition and other keys", () => {
    const fn = vi.fn();
    cleanups.push(pushEscapeLayer(5, fn));
    press("Escape", { isComposing: true });
    press("Escape", { keyCode: 229 });
    press("a");
    expect(fn).not.toHaveBeenCalled();
  });

  it("leaves Escape to an element that handles it itself", () => {
    const fn = vi.fn();
    cleanups.push(pushEscapeLayer(5, fn));
    const box = document.createElement("div");
    box.setAttribute("data-own-escape", "");
    const input = document.createElement("input");
    box.appendChild(input);
    document.body.appendChild(box);
    cleanups.push(() => box.remove());
    const e = press("Escape", {}, input);
    expect(fn).not.toHaveBeenCalled();
    expect(e.defaultPrevented).toBe(false);
  });

  it("with every layer removed the window hears Escape again", () => {
    const fn = vi.fn();
    const remove = pushEscapeLayer(5, fn);
    remove();
    const e = press("Escape");
    expect(fn).not.toHaveBeenCalled();
    expect(e.defaultPrevented).toBe(false);
  });
});
