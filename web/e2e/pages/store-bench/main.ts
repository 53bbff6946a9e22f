// Test-only page (never part of the production build): times one flush and image save of a large library
// with the real engine and IndexedDB.
import { loadBrowserEngine } from "../../../store/engine";
import { rewriteDirtyTables } from "../../../store/flush";
import type { BookMeta, Mark } from "../../../store/records";
import { browserDeps } from "../../../store/state";
import { createStore } from "../../../store/store";

export interface BenchFigures {
  books: number;
  marks: number;
  sessions: number;
  imageBytes: number;
  /** One mark added: rewrite of `marks`, export, IndexedDB write — median of the runs. */
  flushAndSaveMs: number;
  rewriteMs: number;
  exportMs: number;
  writeMs: number;
  /** Every table dirty at once. */
  allTablesMs: number;
  runs: string[];
}

function coverDataUrl(bytes: number, seed: number): string {
  const raw = new Uint8Array(bytes);
  let x = seed * 2654435761;
  for (let i = 0; i < bytes; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    raw[i] = x >>> 24;
  }
  let bin = "";
  for (let i = 0; i < raw.length; i++) bin += String.fromCharCode(raw[i]);
  return "data:image/jpeg;base64," + btoa(bin);
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function run(opts: { books: number; marks: number; sessions: number; coverBytes: number; runs: number }): Promise<BenchFigures> {
  const store = createStore({ ...browserDeps(loadBrowserEngine), page: undefined });
  await store.initRepository("bench-" + Date.now());
  const { repo, state } = store;
  const t0 = Date.now() - 3e10;
  const books: BookMeta[] = Array.from({ length: opts.books }, (_, i) => ({
    id: "bk" + i, title: "书名 " + i, author: "作者 " + (i % 50), format: "epub", size: 1_000_000 + i, pageCount: 300,
    cover: coverDataUrl(opts.coverBytes, i + 1), addedAt: t0 + i * 1000, lastReadAt: i % 3 ? t0 + i * 5000 : null, sourceRef: "bk" + i,
  }));
  repo.saveBooks(books);
  const marks: Mark[] = Array.from({ length: opts.marks }, (_, i) => ({
    id: "m_" + i.toString(36), bookId: "bk" + (i % opts.books), blockIdx: i % 900, start: 10, end: 60,
    text: "这是一段被划线的文字，用来模拟真实的高亮内容，长度大约五十个字左右。".repeat(1), color: "yellow",
    note: i % 4 ? "" : "读书笔记：这里值得反复思考。", createdAt: t0 + i * 60_000, chapter: "第 " + (i % 30) + " 章",
  }));
  repo.saveMarks(marks);
  for (let i = 0; i < opts.sessions; i++) repo.addReadingSession({ bookId: "bk" + (i % opts.books), startedAt: t0 + i * 3_600_000, durationSec: 60 });
  await store.saveEverythingNow();

  const db = state.db!;
  const key = db.spaceKey!;
  const totals: number[] = [];
  const rewrites: number[] = [];
  const exports: number[] = [];
  const writes: number[] = [];
  let imageBytes = 0;
  const runs: string[] = [];
  for (let r = 0; r < opts.runs; r++) {
    // the real path: a mark is added, the flush rewrites what changed and saves the image
    repo.addMark({ ...marks[r], id: "extra" + r });
    const a = performance.now();
    await store.flushNow();
    totals.push(performance.now() - a);
  }
  for (let r = 0; r < opts.runs; r++) {
    // the same steps one by one, for the breakdown (the flush timer is taken out of the way)
    repo.addMark({ ...marks[r], id: "split" + r });
    clearTimeout(state.flushTimer!);
    state.flushTimer = null;
    await state.lock.run(async () => {
      const a = performance.now();
      rewriteDirtyTables(state);
      const b = performance.now();
      const bytes = db.exportImage();
      const c = performance.now();
      await state.deps.images.write(key, bytes);
      const d = performance.now();
      imageBytes = bytes.length;
      rewrites.push(b - a);
      exports.push(c - b);
      writes.push(d - c);
      runs.push([b - a, c - b, d - c].map((x) => x.toFixed(0)).join("/"));
    });
  }
  for (const t of ["books", "progress", "bookmarks", "marks", "settings", "shares", "cards"] as const) store.markDirty(t);
  const a = performance.now();
  await store.flushNow();
  const allTablesMs = performance.now() - a;
  return {
    books: repo.listBooks().length, marks: repo.countMarks(), sessions: repo.listReadingSessions().length, imageBytes,
    flushAndSaveMs: median(totals), rewriteMs: median(rewrites), exportMs: median(exports), writeMs: median(writes), allTablesMs, runs,
  };
}

declare global {
  interface Window {
    __storeBench?: typeof run;
  }
}
window.__storeBench = run;
