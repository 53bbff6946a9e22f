// Test-only page (never part of the app's build): the overlay redraw of the selection engine over a laid-out
// novel with thousands of marks, as the pointer moves a selection across the page.
import { openBookDocument, type BookDocument, type SelectionSpan } from "../../../formats";
import type { Mark } from "../../../store/records";
import { OverlayPainter } from "../../../reader/marks/overlay";
import { makeNovel } from "../formats/novel";

export interface OverlayBenchResult {
  marks: number;
  onPage: number;
  pages: number;
  /** The first redraw after the marks changed (every mark of the page measured). */
  coldMs: number;
  /** Redraws while the selection follows the pointer. */
  moveMedianMs: number;
  moveP95Ms: number;
  /** The same redraw asking the document about every mark of the book instead of the page's. */
  unfilteredMs: number;
}

const W = 560;
const H = 800;
const DPR = 2;

function canvas(): HTMLCanvasElement {
  const c = document.createElement("canvas");
  c.width = W * DPR;
  c.height = H * DPR;
  c.style.cssText = `position:absolute;left:0;top:0;width:${W}px;height:${H}px`;
  document.body.appendChild(c);
  return c;
}

/** `n` marks spread over the book's text blocks, a deterministic few on every page. */
function spreadMarks(doc: BookDocument, n: number): Mark[] {
  const blocks = doc.getBlocks!();
  const text = blocks.flatMap((b, i) => (b.type !== "img" && b.text.length > 8 ? [i] : []));
  let s = 11;
  const rnd = (k: number) => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) % k);
  const out: Mark[] = [];
  for (let i = 0; i < n; i++) {
    const b = text[Math.floor((i * text.length) / Math.max(1, n))];
    const len = (blocks[b] as { text: string }).text.length;
    const start = rnd(len - 4);
    out.push({ id: `m${i}`, bookId: "bench", blockIdx: b, start, end: Math.min(len, start + 2 + rnd(30)), text: "", color: ["yellow", "green", "blue", "red"][i % 4], note: i % 3 ? "" : "想法", createdAt: i });
  }
  return out;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function bench(counts: number[], chars: number): Promise<OverlayBenchResult[]> {
  const bytes = new TextEncoder().encode(makeNovel(chars, 40));
  const doc = await openBookDocument("txt", bytes, "utf-8");
  const opts = {};
  // the whole book laid out, as the reader has it once the background layout is done
  await new Promise<void>((done) => {
    void doc.render(0, W, H, DPR, opts, done).then(() => {
      if (!doc.partial) done();
    });
  });
  const page = Math.floor(doc.pageCount / 2);
  await doc.render(page, W, H, DPR, opts);
  const layer = { page, canvas: canvas(), overlay: canvas(), w: W, h: H };
  const first = doc.lineAtPage!(page)!;
  // the first geometry question measures the page's lines once; every run below starts after it
  new OverlayPainter().paint(layer, { doc, opts, marks: [], highlight: null, dpr: DPR, selection: { b1: first.blockIdx, o1: 0, b2: first.blockIdx, o2: 1 }, selectionPage: page });
  const results: OverlayBenchResult[] = [];
  for (const n of counts) {
    const marks = spreadMarks(doc, n);
    const painter = new OverlayPainter();
    const scene = { doc, opts, marks, highlight: null, dpr: DPR, selection: null as SelectionSpan | null, selectionPage: page };
    let t = performance.now();
    painter.paint(layer, scene);
    const coldMs = performance.now() - t;
    const moves: number[] = [];
    for (let i = 1; i <= 60; i++) {
      scene.selection = { b1: first.blockIdx, o1: first.offset, b2: first.blockIdx + Math.floor(i / 12), o2: (i * 7) % 40 };
      t = performance.now();
      painter.paint(layer, scene);
      moves.push(performance.now() - t);
    }
    // what the redraw cost before marks were narrowed to the page: every mark asked for its rectangles
    const all = new OverlayPainter();
    t = performance.now();
    for (const m of marks) doc.markRects!(page, W, H, { blockIdx: m.blockIdx, start: m.start, end: m.end }, opts);
    all.paint(layer, scene);
    const unfilteredMs = performance.now() - t;
    const onPage = marks.filter((m) => doc.markRects!(page, W, H, { blockIdx: m.blockIdx, start: m.start, end: m.end }, opts).length).length;
    results.push({ marks: n, onPage, pages: doc.pageCount, coldMs, moveMedianMs: median(moves), moveP95Ms: [...moves].sort((a, b) => a - b)[Math.floor(moves.length * 0.95)], unfilteredMs });
  }
  doc.destroy();
  return results;
}

const api = { bench };
export type MarksBenchApi = typeof api;
(window as unknown as { qm: MarksBenchApi }).qm = api;
document.title = "marks bench ready";
