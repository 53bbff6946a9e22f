// Test-only page (never part of the production build): times the saves of a large library with the real
// engine and IndexedDB: a position-only save, the save after one import, and a full rewrite of the image (the
// worker's fold of the change records), each with the longest main-thread task and the bytes written.
import { loadBrowserEngine } from "../../../store/engine";
import type { BookMeta, Mark } from "../../../store/records";
import { browserDeps } from "../../../store/state";
import { createStore } from "../../../store/store";

export interface CaseFigures {
  /** Wall time of the save: cold (first run) and warm (median of the others). */
  coldMs: number;
  warmMs: number;
  /** Longest stretch the main thread was busy during the save (the largest gap between heartbeat ticks). */
  longestTaskMs: number;
  bytes: number;
}

export interface BenchFigures {
  books: number;
  marks: number;
  sessions: number;
  imageBytes: number;
  positionOnly: CaseFigures;
  afterImport: CaseFigures;
  fullRewrite: CaseFigures;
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

/** Ticks through a message channel while `work` runs; the largest gap between ticks is the longest task. */
async function watchMainThread<T>(work: () => Promise<T>): Promise<{ result: T; longestMs: number }> {
  const channel = new MessageChannel();
  let last = performance.now();
  let longest = 0;
  let running = true;
  channel.port1.onmessage = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
  const result = await work();
  await new Promise((ok) => setTimeout(ok, 0));
  running = false;
  longest = Math.max(longest, performance.now() - last);
  channel.port1.close();
  return { result, longestMs: longest };
}

async function timeCase(runs: number, save: (r: number) => Promise<number>): Promise<CaseFigures> {
  const times: number[] = [];
  let longest = 0;
  let bytes = 0;
  for (let r = 0; r < runs; r++) {
    const a = performance.now();
    const { result, longestMs } = await watchMainThread(() => save(r));
    times.push(performance.now() - a);
    longest = Math.max(longest, longestMs);
    bytes = Math.max(bytes, result);
  }
  return { coldMs: times[0], warmMs: median(times.slice(1)), longestTaskMs: longest, bytes };
}

async function run(opts: { books: number; marks: number; sessions: number; coverBytes: number; runs: number }): Promise<BenchFigures> {
  const store = createStore({ ...browserDeps(loadBrowserEngine), compact: undefined, page: undefined });
  await store.initRepository("bench-" + Date.now());
  const { repo, state } = store;
  const t0 = Date.now() - 3e10;
  const book = (i: number): BookMeta => ({
    id: "bk" + i, title: "书名 " + i, author: "作者 " + (i % 50), format: "epub", size: 1_000_000 + i, pageCount: 300,
    cover: coverDataUrl(opts.coverBytes, i + 1), addedAt: t0 + i * 1000, lastReadAt: i % 3 ? t0 + i * 5000 : null, sourceRef: "bk" + i,
  });
  repo.saveBooks(Array.from({ length: opts.books }, (_, i) => book(i)));
  const marks: Mark[] = Array.from({ length: opts.marks }, (_, i) => ({
    id: "m_" + i.toString(36), bookId: "bk" + (i % opts.books), blockIdx: i % 900, start: 10, end: 60,
    text: "这是一段被划线的文字，用来模拟真实的高亮内容，长度大约五十个字左右。", color: "yellow",
    note: i % 4 ? "" : "读书笔记：这里值得反复思考。", createdAt: t0 + i * 60_000, chapter: "第 " + (i % 30) + " 章",
  }));
  repo.saveMarks(marks);
  for (let i = 0; i < opts.sessions; i++) repo.addReadingSession({ bookId: "bk" + (i % opts.books), startedAt: t0 + i * 3_600_000, durationSec: 60 });
  await store.saveEverythingNow();
  const db = state.db!;
  const key = db.spaceKey!;
  const imageBytes = db.exportImage().byteLength;

  // a page turn: one progress row changes
  const positionOnly = await timeCase(opts.runs, async (r) => {
    repo.setProgress({ bookId: "bk" + (r % opts.books), page: 10 + r, ratio: 0.1, updatedAt: Date.now() });
    await store.flushNow();
    return db.lastSave.bytes;
  });
  // an import: one new book (with its cover) goes first on the shelf
  const afterImport = await timeCase(opts.runs, async (r) => {
    repo.upsertBook({ ...book(opts.books + r), lastReadAt: Date.now() });
    await store.flushNow();
    return db.lastSave.bytes;
  });
  // a full rewrite: the worker folds the change records into a new base image
  const worker = new Worker(new URL("../../../store/compactWorker.ts", import.meta.url), { type: "module" });
  const fullRewrite = await timeCase(opts.runs, async (r) => {
    repo.addMark({ ...marks[r], id: "fold" + r });
    await store.flushNow();
    await new Promise<void>((ok, fail) => {
      worker.onmessage = (e: MessageEvent<{ ok: boolean; error?: string }>) => (e.data.ok ? ok() : fail(new Error(e.data.error)));
      worker.postMessage(key);
    });
    return 0;
  });
  worker.terminate();
  fullRewrite.bytes = db.exportImage().byteLength; // what the fold wrote: the whole image
  return { books: repo.listBooks().length, marks: repo.countMarks(), sessions: repo.listReadingSessions().length, imageBytes, positionOnly, afterImport, fullRewrite };
}

declare global {
  interface Window {
    __storeBench?: typeof run;
  }
}
window.__storeBench = run;
