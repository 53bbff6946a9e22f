// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ImageLightbox } from "./ImageLightbox";
import { drawnSize, stepZoom } from "./zoom";

afterEach(() => cleanup());

const key = (k: string) => fireEvent.keyDown(window, { key: k });
const pct = () => document.querySelector(".lb-pct")!.textContent;

describe("zoom", () => {
  it("stops at 400 % and 50 % in steps of 25 %", () => {
    let z = 1;
    for (let i = 0; i < 20; i++) z = stepZoom(z, 1);
    expect(z).toBe(4);
    for (let i = 0; i < 20; i++) z = stepZoom(z, -1);
    expect(z).toBe(0.5);
  });

  it.each([
    [{ w: 800, h: 600 }, { w: 1600, h: 900 }, 1, { w: 800, h: 450 }],
    [{ w: 800, h: 600 }, { w: 300, h: 1200 }, 1, { w: 150, h: 600 }],
    [{ w: 800, h: 600 }, { w: 400, h: 300 }, 1.25, { w: 1000, h: 750 }],
  ])("draws %o with natural %o at zoom %d as %o", (stage, natural, z, want) => expect(drawnSize(stage, natural, z)).toEqual(want));

  it("has no drawn size before the image has loaded", () => expect(drawnSize({ w: 800, h: 600 }, null, 1)).toBeNull());
});

describe("ImageLightbox", () => {
  it("zooms by keys within its bounds and resets with 0", () => {
    render(<ImageLightbox src="data:image/png;base64,AA==" onClose={() => {}} />);
    for (let i = 0; i < 20; i++) key("+");
    expect(pct()).toBe("400%");
    for (let i = 0; i < 20; i++) key("-");
    expect(pct()).toBe("50%");
    key("0");
    expect(pct()).toBe("100%");
  });

  it.each<[string, number | undefined, boolean]>([
    ["one image", 1, false],
    ["three images", 3, true],
    ["no total", undefined, false],
  ])("shows the position with %s: %s", (_name, total, shown) => {
    render(<ImageLightbox src="x.png" onClose={() => {}} index={1} total={total} />);
    expect(document.querySelector(".lb-count")?.textContent ?? null).toBe(shown ? "2 / 3" : null);
  });

  it("goes to the next image by key but does nothing on the left key without a previous one", () => {
    const onNext = vi.fn();
    render(<ImageLightbox src="x.png" onClose={() => {}} onNext={onNext} />);
    key("ArrowLeft");
    key("ArrowRight");
    expect(onNext).toHaveBeenCalledTimes(1);
    expect(screen.queryByLabelText("上一张")).toBeNull();
    expect(document.querySelector(".lightbox-hint")!.textContent).toBe("滚轮 / +- 缩放 · 拖拽平移 · ← → 切换 · Esc 关闭");
  });

  it("closes on the backdrop, the stage, both × buttons and Escape, but not on the bar", () => {
    const onClose = vi.fn();
    render(<ImageLightbox src="x.png" onClose={onClose} />);
    fireEvent.click(document.querySelector(".lightbox-bar")!);
    fireEvent.click(document.querySelector(".lightbox-hint")!);
    fireEvent.click(document.querySelector(".lightbox-img")!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector(".lightbox")!);
    fireEvent.click(document.querySelector(".lightbox-stage")!);
    fireEvent.click(document.querySelector(".lb-close")!);
    fireEvent.click(document.querySelector(".lb-img-close")!);
    key("Escape");
    expect(onClose).toHaveBeenCalledTimes(5);
  });

  it("shows the failure text for a broken image and resets on a new source", () => {
    const view = render(<ImageLightbox src="broken.png" onClose={() => {}} />);
    key("+");
    fireEvent.error(document.querySelector(".lightbox-img")!);
    screen.getByText("图片加载失败，请重试或重新生成预览");
    view.rerender(<ImageLightbox src="next.png" onClose={() => {}} />);
    expect(document.querySelector(".lightbox-img")).not.toBeNull();
    expect(pct()).toBe("100%");
  });
});
