// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { MindMapLayout } from "../types";
import { fitTransform, useViewTransform } from "./useViewTransform";

const layout = (width: number, height: number): MindMapLayout => ({ nodes: [], edges: [], width, height });
const frame = () => act(() => new Promise<void>((ok) => requestAnimationFrame(() => ok())));

function mount() {
  const el = document.createElement("div");
  Object.defineProperty(el, "clientWidth", { value: 900 });
  Object.defineProperty(el, "clientHeight", { value: 600 });
  const ref = { current: el };
  return renderHook((p: { layout: MindMapLayout }) => useViewTransform(ref, p.layout), { initialProps: { layout: layout(120, 40) } });
}

describe("mind map view transform", () => {
  it("fits a new drawing that replaces the first one while the picture is untouched", async () => {
    const { result, rerender } = mount();
    await frame();
    expect(result.current.t).toEqual(fitTransform(layout(120, 40), 900, 600));
    rerender({ layout: layout(2400, 1600) });
    await frame();
    expect(result.current.t).toEqual(fitTransform(layout(2400, 1600), 900, 600));
  });

  it("keeps the user's zoom when the drawing changes; fitting again follows drawings once more", async () => {
    const { result, rerender } = mount();
    await frame();
    act(() => result.current.zoomIn());
    const zoomed = result.current.t;
    rerender({ layout: layout(2400, 1600) });
    await frame();
    expect(result.current.t).toEqual(zoomed);
    act(() => result.current.fit());
    rerender({ layout: layout(600, 300) });
    await frame();
    expect(result.current.t).toEqual(fitTransform(layout(600, 300), 900, 600));
  });
});
