// The layout benchmark, run inside the test page: a generated Chinese novel from bytes to the first
// painted page, then the background layout through the platform's slices, then painting pages.
import type { FormatsApi } from "./main";

export interface FlowBenchResult {
  path: "timer" | "idle";
  chars: number;
  bytes: number;
  blocks: number;
  decodeMs: number;
  /** Normalising the text and building the first stretch of blocks (the rest is built in the background). */
  buildMs: number;
  firstPageMs: number;
  firstPages: number;
  /** Painting the first page again (the paint's share of `firstPageMs`). */
  repaintMs: number;
  fullLayoutMs: number;
  pages: number;
  slices: number;
  sliceCpuMs: number;
  longestSliceMs: number;
  longTasks: number;
  longestTaskMs: number;
  paintMedianMs: number;
  paintMaxMs: number;
}

export async function benchFlowLayout(qm: FormatsApi, opts: { idle: boolean; chars: number; chapters: number }): Promise<FlowBenchResult> {
  const text = qm.makeNovel(opts.chars, opts.chapters);
  const bytes = new TextEncoder().encode(text);
  const now = () => performance.now();
  const slices: number[] = [];
  const timed = (run: () => void) => () => {
    const s = now();
    run();
    slices.push(now() - s);
  };
  const base = qm.platform();
  const restore = qm.setPlatform({
    requestIdle: opts.idle && base.requestIdle ? (run, o) => base.requestIdle!((d) => timed(() => run(d))(), o) : null,
    setTimer: (run, ms) => base.setTimer(timed(run), ms),
  });
  const longTasks: number[] = [];
  const observer = new PerformanceObserver((list) => list.getEntries().forEach((e) => longTasks.push(e.duration)));
  try {
    observer.observe({ type: "longtask", buffered: false });
  } catch {
    // no long-task timing in this engine
  }
  try {
    const layout = { fontSize: 19, lineHeight: 1.9, fontFamily: '"Noto Serif CJK SC", serif', theme: "paper" };
    const W = 720;
    const H = 960;
    const t0 = now();
    const encoding = qm.sniffEncoding(bytes);
    const decoded = qm.decodeText(bytes, encoding);
    const t1 = now();
    const book = qm.TxtBook.fromText(decoded, encoding);
    const t2 = now();
    let complete!: () => void;
    const done = new Promise<void>((ok) => (complete = ok));
    await book.render(0, W, H, 1, layout, () => complete());
    const t3 = now();
    const firstPages = book.pageCount;
    await book.render(0, W, H, 1, layout);
    const repaintMs = now() - t3;
    const longBefore = longTasks.length;
    await done;
    const t4 = now();
    // Let the task that finished the layout end (and its long-task entry arrive) before painting.
    await new Promise((ok) => setTimeout(ok, 100));
    const during = longTasks.slice(longBefore);
    const paints: number[] = [];
    for (let k = 0; k < 21; k++) {
      const page = Math.floor((k * (book.pageCount - 1)) / 20);
      const s = now();
      await book.render(page, W, H, 2, layout);
      paints.push(now() - s);
    }
    paints.sort((a, b) => a - b);
    return {
      path: opts.idle && base.requestIdle ? "idle" : "timer",
      chars: text.length,
      bytes: bytes.length,
      blocks: book.blocks.length,
      decodeMs: t1 - t0,
      buildMs: t2 - t1,
      firstPageMs: t3 - t2,
      firstPages,
      repaintMs,
      fullLayoutMs: t4 - t3,
      pages: book.pageCount,
      slices: slices.length,
      sliceCpuMs: slices.reduce((a, b) => a + b, 0),
      longestSliceMs: Math.max(0, ...slices),
      longTasks: during.length,
      longestTaskMs: Math.max(0, ...during),
      paintMedianMs: paints[10],
      paintMaxMs: paints[paints.length - 1],
    };
  } finally {
    observer.disconnect();
    restore();
  }
}
