// How a pdf.js render goes on: by timer slices with a frame every few wherever the page has animation
// frames (Chromium with its idle callbacks, WebKitGTK without), with the page's own requestAnimationFrame
// left as it was; where there are no frames at all pdf.js is left to itself.
import { afterEach, describe, expect, it } from "vitest";
import type { RenderTask } from "pdfjs-dist";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";
import { paceRender } from "./renderPace";

const g = globalThis as { requestAnimationFrame?: (cb: (t: number) => void) => number };
let fake: FakePlatform | null = null;
const pageFrame = () => 7;
afterEach(() => {
  fake?.restore();
  delete g.requestAnimationFrame;
});

/** A render task whose continuation asks for a frame, as pdf.js's does; yields the slices run. */
function renderTask() {
  const slices: number[] = [];
  const task = { onContinue: null } as unknown as RenderTask;
  const goOn = () => g.requestAnimationFrame?.(() => slices.push(slices.length));
  return { task, slices, goOn };
}

describe("paceRender", () => {
  it.each([
    ["with idle callbacks (Chromium): the next slice is a timer's", true, true, 1],
    ["without idle callbacks (WebKitGTK): the next slice is a timer's", false, true, 1],
    ["without animation frames: pdf.js goes on by itself", true, false, 0],
  ])("%s", (_, idle, frames, slices) => {
    fake = installFakePlatform({ idle });
    if (frames) g.requestAnimationFrame = pageFrame;
    const r = renderTask();
    paceRender(r.task);
    expect(r.task.onContinue !== null).toBe(frames);
    if (r.task.onContinue) r.task.onContinue(r.goOn);
    else r.goOn();
    if (frames) expect(g.requestAnimationFrame).toBe(pageFrame);
    fake.flush();
    expect(r.slices.length).toBe(slices);
  });
});
