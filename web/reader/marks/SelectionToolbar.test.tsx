// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import type { MarkColor } from "../../store/records";
import { SelectionToolbar, toolbarPosition } from "./SelectionToolbar";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount() {
  const made: MarkColor[] = [];
  function Host() {
    const [palette, setPalette] = useState(false);
    return <SelectionToolbar anchor={{ x: 400, y: 300 }} paletteOpen={palette} onPalette={setPalette} onCopy={() => {}} onNote={() => {}} onHighlight={(c) => made.push(c)} />;
  }
  const view = render(<Host />);
  const mark = view.getByText("划线");
  /** A press on "划线" held for `ms`, then released on it. */
  const hold = (ms: number) => {
    fireEvent.pointerDown(mark, { button: 0 });
    act(() => void vi.advanceTimersByTime(ms));
    fireEvent.pointerUp(mark, { button: 0 });
    fireEvent.click(mark);
  };
  return { made, view, mark, hold, palette: () => view.container.querySelector(".sel-palette") };
}

describe("the highlight button", () => {
  it("released within 450 ms highlights in yellow", () => {
    const t = mount();
    t.hold(400);
    expect(t.made).toEqual(["yellow"]);
    expect(t.palette()).toBeNull();
  });

  it("held for 450 ms opens the palette and its release makes nothing; the green button makes green", () => {
    const t = mount();
    t.hold(450);
    expect(t.made).toEqual([]);
    expect(t.palette()).not.toBeNull();
    const titles = [...t.palette()!.querySelectorAll("button")].map((b) => [b.className, b.title]);
    expect(titles).toEqual([
      ["sel-color c-yellow", "黄色高亮"],
      ["sel-color c-green", "绿色高亮"],
      ["sel-color c-blue", "蓝色高亮"],
      ["sel-color c-red", "红色高亮"],
    ]);
    fireEvent.click(t.view.getByTitle("绿色高亮"));
    expect(t.made).toEqual(["green"]);
  });

  it("leaving the button while pressed cancels the palette", () => {
    const t = mount();
    fireEvent.pointerDown(t.mark, { button: 0 });
    fireEvent.pointerLeave(t.mark);
    act(() => void vi.advanceTimersByTime(1000));
    expect(t.palette()).toBeNull();
    expect(t.made).toEqual([]);
  });
});

describe("toolbarPosition", () => {
  it.each([
    ["in the middle", { x: 500, y: 400 }, { x: 500, y: 364 }],
    ["near the left edge", { x: 20, y: 400 }, { x: 150, y: 364 }],
    ["near the right edge", { x: 990, y: 400 }, { x: 850, y: 364 }],
    ["near the top", { x: 500, y: 50 }, { x: 500, y: 72 }],
  ])("%s", (_name, anchor, pos) => {
    expect(toolbarPosition(anchor, 1000)).toEqual(pos);
  });
});
