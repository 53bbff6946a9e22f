// How a pdf.js render goes on: by animation frames where the platform has idle callbacks (Chromium), by
// timer slices elsewhere (WebKitGTK), with the page's own requestAnimationFrame left as it was.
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
  const goOn = () => g.requestAnimationFrame!(() => slices.push(slices.length));
  return { task, slices, goOn };
}

describe("paceRender", () => {
  it.each([
    ["without idle callbacks: the next slice is a timer's, and the page's own frame request is untouched", false, 1],
    ["with idle callbacks: pdf.js keeps waiting for frames", true, 0],
  ])("%s", (_, idle, slices) => {
    fake = installFakePlatform({ idle });
    g.requestAnimationFrame = pageFrame;
    const r = renderTask();
    paceRender(r.task);
    if (r.task.onContinue) r.task.onContinue(r.goOn);
    else r.goOn();
    expect(g.requestAnimationFrame).toBe(pageFrame);
    fake.flush();
    expect(r.slices.length).toBe(slices);
  });
});
