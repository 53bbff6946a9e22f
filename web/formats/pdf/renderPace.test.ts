// How a pdf.js render goes on: by timer slices with a frame every few in WebKitGTK (no idle callbacks) and
// for a book's first page in Chromium, by pdf.js's frame per slice for Chromium's later pages, with the
// page's own requestAnimationFrame left as it was; where there are no frames at all pdf.js is left to itself.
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
    ["Chromium, a book's first page: the next slice is a timer's", true, true, true, 1],
    ["Chromium, a later page: pdf.js waits for a frame", true, true, false, 0],
    ["WebKitGTK, a book's first page: the next slice is a timer's", false, true, true, 1],
    ["WebKitGTK, a later page: the next slice is a timer's", false, true, false, 1],
    ["without animation frames: pdf.js goes on by itself", true, false, true, 0],
  ])("%s", (_, idle, frames, opening, slices) => {
    fake = installFakePlatform({ idle });
    if (frames) g.requestAnimationFrame = pageFrame;
    const r = renderTask();
    paceRender(r.task, opening);
    expect(r.task.onContinue !== null).toBe(slices > 0);
    if (r.task.onContinue) r.task.onContinue(r.goOn);
    else r.goOn();
    if (frames) expect(g.requestAnimationFrame).toBe(pageFrame);
    fake.flush();
    expect(r.slices.length).toBe(slices);
  });
});
