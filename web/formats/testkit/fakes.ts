// Test doubles for the formats: a deterministic measuring context (Chinese = one em, Latin = half), a
// canvas whose 2D context records what is drawn, and a platform with controllable timers and idle
// callbacks. Used by Node tests only.
import { approximateContext } from "../linebreak/approx";
import { clearLineBreakCache } from "../linebreak/breakLines";
import { clearMeasureCaches } from "../linebreak/measure";
import { setPlatform, type FormatsPlatform, type IdleDeadlineLike, type WordSegments } from "../platform";
import type { PageCanvas } from "../types";
import { IMAGE_DECODE_FAILED } from "../images";

export interface DrawCall {
  op: "fillText" | "fillRect" | "drawImage" | "strokeRect";
  args: unknown[];
  fillStyle: string;
  font: string;
  textAlign: string;
  /** The canvas's letter spacing at the call, on a canvas made with letter spacing. */
  letterSpacing?: string;
}

export interface RecordingCanvas {
  width: number;
  height: number;
  calls: DrawCall[];
  getContext(kind: "2d"): unknown;
}

/** A canvas whose 2D context records what is drawn; `letterSpacing` gives the context that property. */
export function recordingCanvas(width: number, height: number, opts: { letterSpacing?: boolean } = {}): RecordingCanvas {
  const measurer = approximateContext();
  const calls: DrawCall[] = [];
  const ctx = {
    fillStyle: "#000",
    strokeStyle: "#000",
    lineWidth: 1,
    textAlign: "start",
    textBaseline: "alphabetic",
    get font() {
      return measurer.font;
    },
    set font(f: string) {
      measurer.font = f;
    },
    measureText: (s: string) => measurer.measureText(s),
    scale() {},
    setTransform() {},
  } as Record<string, unknown>;
  if (opts.letterSpacing) ctx.letterSpacing = "0px";
  const record =
    (op: DrawCall["op"]) =>
    (...args: unknown[]) => {
      if (op === "drawImage" && (args[0] as { broken?: boolean })?.broken) throw new Error("broken image");
      const call: DrawCall = { op, args, fillStyle: String(ctx.fillStyle), font: measurer.font, textAlign: String(ctx.textAlign) };
      if (opts.letterSpacing) call.letterSpacing = String(ctx.letterSpacing);
      calls.push(call);
    };
  for (const op of ["fillText", "fillRect", "drawImage", "strokeRect"] as const) ctx[op] = record(op);
  return { width, height, calls, getContext: () => ctx };
}

export interface FakePlatform {
  restore(): void;
  /** Runs queued timers (and idle callbacks with the given time remaining) until none is left or `max` ran. */
  flush(opts?: { idleRemaining?: number; max?: number }): number;
  pendingTimers(): number;
  pendingIdle(): number;
  idleTimeouts: number[];
  clock: { now: number };
}

/**
 * Installs a Node platform: recording canvases, the fallback word splitter, a manual clock that advances
 * 1 ms per measured call of `now`, queued timers and (optionally) an idle callback.
 */
export function installFakePlatform(opts: { idle?: boolean; viewport?: number; step?: number } = {}): FakePlatform {
  clearLineBreakCache();
  clearMeasureCaches();
  const timers: (() => void)[] = [];
  const idle: ((d: IdleDeadlineLike) => void)[] = [];
  const idleTimeouts: number[] = [];
  const clock = { now: 0 };
  const over: Partial<FormatsPlatform> = {
    createCanvas: (w, h) => recordingCanvas(w, h) as unknown as PageCanvas,
    segmentWords: null,
    requestIdle: opts.idle
      ? (run, o) => {
          idle.push(run);
          idleTimeouts.push(o.timeout);
        }
      : null,
    setTimer: (run) => void timers.push(run),
    requestFrame: null,
    yieldToEventLoop: async () => {},
    viewportWidth: () => opts.viewport ?? 1200,
    now: () => (clock.now += opts.step ?? 0.01),
    // no picture decoder here: every picture fails to decode, at once
    loadImage: () => Promise.reject(new Error(IMAGE_DECODE_FAILED)),
  };
  const restore = setPlatform(over);
  return {
    restore,
    idleTimeouts,
    clock,
    pendingTimers: () => timers.length,
    pendingIdle: () => idle.length,
    flush({ idleRemaining = 10, max = 1_000_000 } = {}) {
      let ran = 0;
      while ((timers.length || idle.length) && ran < max) {
        const t = timers.shift();
        if (t) t();
        const i = idle.shift();
        if (i) i({ timeRemaining: () => idleRemaining });
        ran++;
      }
      return ran;
    },
  };
}

/** A chapter of Chinese prose with a heading, for layout tests. */
export function sampleBlocks(chapters: number, parasPerChapter = 6, paraLen = 120) {
  const han = "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜";
  const blocks: { type: "p" | "h1"; text: string }[] = [];
  let n = 0;
  for (let c = 0; c < chapters; c++) {
    blocks.push({ type: "h1", text: `第${c + 1}章 远行` });
    for (let p = 0; p < parasPerChapter; p++) {
      let t = "";
      while (t.length < paraLen) t += han[n++ % han.length] + (n % 17 === 0 ? "，" : n % 29 === 0 ? "。" : "");
      blocks.push({ type: "p", text: t });
    }
  }
  return blocks;
}

/** A fixed segmentation, as the platform's segmenter would give it. */
export function fixedSegments(list: { segment: string; index: number }[]): WordSegments {
  return {
    [Symbol.iterator]: () => list[Symbol.iterator](),
    containing: (i) => list.find((s) => i >= s.index && i < s.index + s.segment.length),
  };
}
