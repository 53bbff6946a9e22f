// Browser facilities the formats use, behind one replaceable seam so the logic runs in Node tests:
// canvas creation, the Chinese word segmenter, idle scheduling (with the timer fallback that WebKitGTK,
// lacking requestIdleCallback, always takes), yielding to the event loop, the viewport width, the clock and
// the picture decoder.
import { browserLoadImage, type LoadedImage } from "./images";
import type { PageCanvas } from "./types";

export interface WordSegment {
  segment: string;
  index: number;
}

/** The segments of one text: iterable, and able to find the segment around an index (as Intl's are). */
export interface WordSegments extends Iterable<WordSegment> {
  containing(index: number): WordSegment | undefined;
}

/**
 * A word segmenter; `unicodeRules` marks one that follows the Unicode word-boundary rules (Intl's), whose
 * breaks around punctuation line breaking may take as known without asking it.
 */
export type SegmentWords = ((text: string) => WordSegments) & { readonly unicodeRules?: boolean };

export interface IdleDeadlineLike {
  timeRemaining(): number;
}

export interface FormatsPlatform {
  /** A new canvas of the given device-pixel size, or null where none can be made. */
  createCanvas(width: number, height: number): PageCanvas | null;
  /** Word segmentation for "zh", or null to use the fallback splitter. */
  segmentWords: SegmentWords | null;
  /** The idle callback, or null where the platform has none (WebKitGTK). */
  requestIdle: ((run: (deadline: IdleDeadlineLike) => void, opts: { timeout: number }) => void) | null;
  setTimer(run: () => void, ms: number): void;
  /**
   * Runs `run` with the next animation frame, handing it the frame's time (the platform's clock); null where
   * there are no frames.
   */
  requestFrame: ((run: (frameTime?: number) => void) => void) | null;
  yieldToEventLoop(): Promise<void>;
  /** The window's inner width in CSS pixels. */
  viewportWidth(): number;
  now(): number;
  /** Decodes picture bytes of a MIME type; rejects with "图片解码失败". */
  loadImage(bytes: Uint8Array, mime: string): Promise<LoadedImage>;
}

const g = globalThis as typeof globalThis & {
  requestIdleCallback?: (run: (d: IdleDeadlineLike) => void, opts?: { timeout: number }) => number;
};

function browserCanvas(width: number, height: number): PageCanvas | null {
  if (typeof document !== "undefined") {
    const c = document.createElement("canvas");
    c.width = width;
    c.height = height;
    return c;
  }
  if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(width, height) as unknown as PageCanvas;
  return null;
}

function browserSegmenter(): FormatsPlatform["segmentWords"] {
  if (typeof Intl === "undefined" || typeof Intl.Segmenter !== "function") return null;
  const seg = new Intl.Segmenter("zh", { granularity: "word" });
  return Object.assign((text: string) => seg.segment(text) as unknown as WordSegments, { unicodeRules: true });
}

/**
 * A timer; a zero delay runs the task as soon as the event loop is free through a message channel, which
 * browsers do not clamp to 4 ms as they do nested zero-delay timers.
 */
function browserTimer(): FormatsPlatform["setTimer"] {
  if (typeof MessageChannel === "undefined") return (run, ms) => void setTimeout(run, ms);
  let channel: MessageChannel | null = null;
  const queue: (() => void)[] = [];
  return (run, ms) => {
    if (ms > 0) {
      setTimeout(run, ms);
      return;
    }
    if (!channel) {
      channel = new MessageChannel();
      channel.port1.onmessage = () => queue.shift()?.();
      // in Node (tests) a waiting port must not keep the process alive
      (channel.port1 as unknown as { unref?: () => void }).unref?.();
    }
    queue.push(run);
    channel.port2.postMessage(null);
  };
}

function browserPlatform(): FormatsPlatform {
  // Chromium loads its Chinese word dictionary when the segmenter is made: only what segments pays for it
  let segmenter: FormatsPlatform["segmentWords"] | undefined;
  return {
    createCanvas: browserCanvas,
    get segmentWords() {
      if (segmenter === undefined) segmenter = browserSegmenter();
      return segmenter;
    },
    requestIdle: typeof g.requestIdleCallback === "function" ? (run, opts) => void g.requestIdleCallback!(run, opts) : null,
    setTimer: browserTimer(),
    requestFrame: typeof g.requestAnimationFrame === "function" ? (run) => void g.requestAnimationFrame(run) : null,
    yieldToEventLoop: () => new Promise((ok) => setTimeout(ok, 0)),
    viewportWidth: () => (typeof g.innerWidth === "number" ? g.innerWidth : 1024),
    now: () => (typeof performance !== "undefined" ? performance.now() : Date.now()),
    loadImage: browserLoadImage,
  };
}

let current: FormatsPlatform | null = null;
let measuring: CanvasRenderingContext2D | null | undefined;

export function platform(): FormatsPlatform {
  return (current ??= browserPlatform());
}

/** Replaces some facilities (tests); returns a function that restores the previous set. */
export function setPlatform(over: Partial<FormatsPlatform>): () => void {
  const before = platform();
  current = { ...before, ...over };
  measuring = undefined;
  return () => {
    current = before;
    measuring = undefined;
  };
}

/** A 2D context of a fresh canvas, or null where no canvas can be made. */
export function newContext2d(): CanvasRenderingContext2D | null {
  const c = platform().createCanvas(1, 1);
  return (c?.getContext("2d") as CanvasRenderingContext2D | null) ?? null;
}

/** The one shared off-screen context used to measure outside a layout call. */
export function measuringContext(): CanvasRenderingContext2D | null {
  if (measuring === undefined) measuring = newContext2d();
  return measuring;
}
