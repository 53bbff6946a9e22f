import { describe, expect, it } from "vitest";
import {
  animationAt,
  dragProgress,
  easeOutCubic,
  keyAction,
  pageBox,
  pressStep,
  releaseDecision,
  smoothVelocity,
  turnDurationMs,
  wheelPixels,
  wheelStep,
} from "./turnMath";

const FULL = 1100;

describe("easing and durations", () => {
  it("eases out cubically and never runs shorter than 80 ms", () => {
    expect([0, 0.5, 1].map(easeOutCubic)).toEqual([0, 0.875, 1]);
    expect(animationAt(0, 1, 40, 0)).toEqual({ p: easeOutCubic(0.5), done: false });
    expect(animationAt(0.4, 0, 500, 400)).toEqual({ p: 0, done: true });
    expect(animationAt(1, 1, 80, 88).done).toBe(false);
  });

  it.each([
    [0, 1, 0, FULL],
    [0.5, 1, 0, FULL * 0.5],
    [1, 1, 0, FULL * 0.08], // a click turn holds for the minimum only
    [0.07, 1, 0.002, FULL * 0.93 * 0.72], // a flick is quicker
    [0.25, 0, 0.0013, FULL * 0.25], // exactly the flick speed is not a flick
    [0.25, 0, -0.002, FULL * 0.25 * 0.72],
  ])("a move %f → %f at velocity %f lasts %f ms", (a, b, v, ms) => {
    expect(turnDurationMs(a, b, v, FULL)).toBeCloseTo(ms, 6);
  });
});

describe("release decision", () => {
  it.each([
    [{ p: 0.25, v: 0.0001, click: false, targetInBook: true }, false, 0.25],
    [{ p: 0.31, v: 0, click: false, targetInBook: true }, true, 0.31],
    [{ p: 0.07, v: 0.002, click: false, targetInBook: true }, true, 0.07],
    [{ p: 0.05, v: 0.002, click: false, targetInBook: true }, false, 0.05],
    [{ p: 0.2, v: -0.004, click: false, targetInBook: true }, false, 0.2], // flung back toward rest
    [{ p: 0.9, v: 0, click: false, targetInBook: false }, false, 0.9], // no page there
    [{ p: 0, v: 0, click: true, targetInBook: true }, true, 1],
    [{ p: 0, v: 0, click: true, targetInBook: false }, false, 1],
  ])("%o → commit %s from %f", (r, commit, from) => {
    expect(releaseDecision(r)).toEqual({ commit, from });
  });
});

describe("press, drag and velocity", () => {
  it.each([
    [0.1, false, -1],
    [0.29, false, -1],
    [0.3, false, -1],
    [0.31, false, 1],
    [0.9, false, 1],
    [0.29, true, 1],
    [0.8, true, -1],
  ])("a press at %f (rtl %s) steps %i", (r, rtl, step) => {
    expect(pressStep(r, rtl)).toBe(step);
  });

  it("turns drag distance into progress toward the turn's direction only", () => {
    expect(dragProgress(-200, 800, 1)).toBe(0.25);
    expect(dragProgress(200, 800, 1)).toBe(0);
    expect(dragProgress(200, 800, -1)).toBe(0.25);
    expect(dragProgress(-2000, 800, 1)).toBe(1);
    expect(smoothVelocity(0.001, 0.02, 10)).toBeCloseTo(0.55 * 0.001 + 0.45 * 0.002, 12);
    expect(smoothVelocity(0.001, 0.02, 0)).toBe(0.001);
  });
});

describe("wheel", () => {
  const page = { w: 600, h: 800 };
  const px = (deltaY: number, deltaX = 0, deltaMode = 0) => ({ deltaX, deltaY, deltaMode });

  it("ignores small deltas, turns by the dominant axis, and once per 280 ms", () => {
    expect(wheelStep(px(15), page, 1000, -Infinity)).toBe(0);
    expect(wheelStep(px(40), page, 1000, -Infinity)).toBe(1);
    expect(wheelStep(px(40), page, 1100, 1000)).toBe(0);
    expect(wheelStep(px(40), page, 1280, 1000)).toBe(1);
    expect(wheelStep(px(-40), page, 0, -Infinity)).toBe(-1);
    expect(wheelStep(px(10, -30), page, 0, -Infinity)).toBe(-1);
    expect(wheelStep(px(20, -20), page, 0, -Infinity)).toBe(1);
  });

  it("counts line and page deltas in pixels", () => {
    expect(wheelPixels(3, 1, 800)).toBe(48);
    expect(wheelPixels(1, 2, 800)).toBe(800);
    expect(wheelStep(px(3, 0, 1), page, 0, -Infinity)).toBe(1);
    expect(wheelStep(px(-1, 0, 2), page, 0, -Infinity)).toBe(-1);
  });
});

describe("keys", () => {
  it.each([
    ["ArrowRight", "DIV", false, { kind: "turn", step: 1 }],
    ["ArrowRight", "BODY", true, { kind: "turn", step: -1 }],
    ["PageDown", undefined, false, { kind: "turn", step: 1 }],
    [" ", "CANVAS", false, { kind: "turn", step: 1 }],
    ["Enter", "DIV", true, { kind: "turn", step: -1 }],
    ["ArrowLeft", "DIV", false, { kind: "turn", step: -1 }],
    ["PageUp", "DIV", true, { kind: "turn", step: 1 }],
    ["Home", "DIV", false, { kind: "first" }],
    ["End", "DIV", false, { kind: "last" }],
    ["ArrowRight", "INPUT", false, null],
    ["End", "TEXTAREA", false, null],
    ["PageDown", "SELECT", false, null],
    [" ", "BUTTON", false, null], // the button's own activation
    ["Enter", "BUTTON", false, null],
    ["ArrowRight", "BUTTON", false, { kind: "turn", step: 1 }],
    ["a", "DIV", false, null],
  ])("%j on %s (rtl %s) → %o", (key, tag, rtl, action) => {
    expect(keyAction(key, tag, rtl)).toEqual(action);
  });
});

describe("page box", () => {
  it("fits the page to the space unless the host gives a stage", () => {
    expect(pageBox(1000, 800, 0.75)).toEqual({ w: 600, h: 800, overflow: false });
    expect(pageBox(500, 800, 0.75)).toEqual({ w: 500, h: 667, overflow: false });
    expect(pageBox(1000, 800, 0.75, { w: 518.6, h: 671.4 })).toEqual({ w: 519, h: 671, overflow: false });
    expect(pageBox(100, 100, 1)).toEqual({ w: 200, h: 200, overflow: true });
    expect(pageBox(1000, 800, 0.75, { w: 1500, h: 2000 })).toEqual({ w: 1500, h: 2000, overflow: true });
    expect(pageBox(1000, 800, 0.75, { w: 1001, h: 801 }).overflow).toBe(false);
  });
});
