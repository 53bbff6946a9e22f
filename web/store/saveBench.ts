// Test builds only (the Chromium benchmark page and the desktop window's test hooks; never part of the
// production bundle): times the saves of a large library with the real engine and IndexedDB: a position-only
// save, the save after one import, the save of one new mark, the worker's fold of the change records into the
// base image and the write of a save of 20,000 changed rows, each with the longest main-thread task and the
// bytes written.
import { loadBrowserEngine } from "./engine";
import type { BookMeta, Mark } from "./records";
import { CoverStore, type CoverRecord } from "./coverStore";
import { startFoldWorker } from "./foldWorker";
import { browserDeps } from "./state";
import { createStore } from "./store";

export interface CaseFigures {
  /** Wall time of the save: cold (first run) and warm (median of the others). */
  coldMs: number;
  warmMs: number;
  /** Longest stretch the main thread was busy during the save (the largest gap between heartbeat ticks). */
  longestTaskMs: number;
  /** The same over the warm runs only. */
  longestWarmTaskMs: number;
  bytes: number;
}

export interface BenchFigures {
  books: number;
  marks: number;
  sessions: number;
  imageBytes: number;
  positionOnly: CaseFigures;
  afterImport: CaseFigures;
  /** A new mark: the repository's edit is written without comparing the 20,000-row table. */
  markAdd: CaseFigures;
  /** A new folding worker's start (its script and the engine) with nothing to fold. */
  workerStart: CaseFigures;
  /** The write of a save of 20,000 changed rows (the statements run untimed before it). */
  largeSave: CaseFigures;
  /** The worker's fold of one new mark's record into the base. */
  fullRewrite: CaseFigures;
  /** Bytes of base image the fold read: its first run (the base whole), and the most of the others (none). */
  foldRead: { cold: number; warm: number };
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
    // a long gap is named in a trace of the benchmark (QM_BENCH_TRACE), to be taken apart there
    if (now - last > 16) performance.measure("main-thread gap", { start: last, end: now });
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

/**
 * Times `save` `runs` times; `prepare` runs before each, untimed. Each run is a user-timing measure named
 * "<name> #<run>", so that a trace of the benchmark can say which save a long task belongs to.
 */
async function timeCase(name: string, runs: number, save: (r: number) => Promise<number>, prepare?: (r: number) => Promise<void>): Promise<CaseFigures> {
  const times: number[] = [];
  let longest = 0;
  let longestWarm = 0;
  let bytes = 0;
  for (let r = 0; r < runs; r++) {
    await prepare?.(r);
    // Where the engine offers it (Chromium started with --expose-gc), each run starts on a collected heap:
    // otherwise a run pays for the sweeping of what earlier runs and the heartbeat left (tens of thousands of
    // message events over a fold), which came as one burst of C++-heap sweep tasks of up to 64-119 ms.
    (globalThis as { gc?: () => void }).gc?.();
    await new Promise((ok) => setTimeout(ok, 0)); // the save starts in a task of its own
    const a = performance.now();
    const { result, longestMs } = await watchMainThread(() => save(r));
    times.push(performance.now() - a);
    performance.measure(`${name} #${r}`, { start: a });
    longest = Math.max(longest, longestMs);
    if (r > 0) longestWarm = Math.max(longestWarm, longestMs);
    bytes = Math.max(bytes, result);
  }
  return { coldMs: times[0], warmMs: median(times.slice(1)), longestTaskMs: longest, longestWarmTaskMs: longestWarm, bytes };
}

export interface SaveBenchOptions {
  books: number;
  marks: number;
  sessions: number;
  coverBytes: number;
  runs: number;
}

/** A cover store that counts the bytes it writes. */
class CountingCovers extends CoverStore {
  written = 0;
  override put(space: string, records: ReadonlyMap<string, CoverRecord>): Promise<void> {
    for (const r of records.values()) this.written += r.url.length + r.ref.length;
    return super.put(space, records);
  }
}

export async function runSaveBench(opts: SaveBenchOptions): Promise<BenchFigures> {
  const covers = new CountingCovers();
  const store = createStore({ ...browserDeps(loadBrowserEngine), covers, compact: undefined, page: undefined });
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
  const foldRead: number[] = [];
  /** Asks a folding worker to fold the space; what the fold wrote (what it read goes into `foldRead`). */
  const ask = (worker: Worker, space: string) =>
    new Promise<number>((ok, fail) => {
      worker.onmessage = (e: MessageEvent<{ ok: boolean; written?: number; read?: number; error?: string }>) => {
        if (!e.data.ok) return fail(new Error(e.data.error));
        foldRead.push(e.data.read ?? 0);
        ok(e.data.written ?? 0);
      };
      worker.postMessage(space);
    });
  // the new space's first saves are records: the worker gives it its base, as it does in the app
  const setup = startFoldWorker();
  await ask(setup, key);
  setup.terminate();

  /** What a save wrote: its database record or image, and the covers it stored. */
  const saved = async () => {
    const before = covers.written;
    await store.flushNow();
    return db.lastSave.bytes + covers.written - before;
  };
  // a page turn: one progress row changes
  const positionOnly = await timeCase("positionOnly", opts.runs, async (r) => {
    repo.setProgress({ bookId: "bk" + (r % opts.books), page: 10 + r, ratio: 0.1, updatedAt: Date.now() });
    return saved();
  });
  // an import: one new book (with its cover, made beforehand) goes first on the shelf
  let imported: BookMeta | null = null;
  const afterImport = await timeCase("afterImport", opts.runs, async () => {
    repo.upsertBook({ ...imported!, lastReadAt: Date.now() });
    return saved();
  }, async (r) => void (imported = book(opts.books + r)));
  // a highlight: one new row in the largest table
  const markAdd = await timeCase("markAdd", opts.runs, async (r) => {
    repo.addMark({ ...marks[r], id: "add" + r });
    return saved();
  });
  // the folding worker's start alone: a new worker loads its script and the engine, and finds nothing to fold
  const workerStart = await timeCase("workerStart", opts.runs, async () => {
    const fresh = startFoldWorker();
    await ask(fresh, key + ":nothing");
    fresh.terminate();
    return 0;
  });
  // a fold: the worker folds the change records into a new base image (the first run reads the base whole;
  // the others take the base this worker wrote), writing the parts of the image that changed
  const worker = startFoldWorker();
  let fold = 0;
  foldRead.length = 0;
  const fullRewrite = await timeCase("fullRewrite", opts.runs, async () => ask(worker, key), async () => {
    repo.addMark({ ...marks[fold], id: "fold" + fold++ });
    await store.flushNow();
  });
  worker.terminate();
  // a large save (after the fold, which it would slow): every mark's text and note changed, a change record
  // of 20,000 rows and some MB; only the save's own write is timed, the statements run beforehand
  const largeSave = await timeCase("largeSave", opts.runs, async () => {
    await db.persist();
    return db.lastSave.bytes;
  }, async (r) => {
    db.transaction(() => db.execMany("UPDATE marks SET text = ?, note = ? WHERE id = ?", marks.map((m) => [m.text + r, m.note + r, m.id])));
  });
  const [coldRead, ...warmRead] = foldRead;
  const foldReads = { cold: coldRead ?? 0, warm: Math.max(0, ...warmRead) };
  return { books: repo.listBooks().length, marks: repo.countMarks(), sessions: repo.listReadingSessions().length, imageBytes, positionOnly, afterImport, markAdd, workerStart, largeSave, fullRewrite, foldRead: foldReads };
}

/** The figures as the benchmarks print them. */
export function describeSaveBench(f: BenchFigures, where: string, coverBytes: number, runs: number): string {
  const ms = (x: number) => x.toFixed(1).padStart(7) + " ms";
  const kb = (x: number) => (x / 1024).toFixed(1).padStart(8) + " KiB";
  const line = (name: string, c: CaseFigures) =>
    `  ${name.padEnd(24)} cold ${ms(c.coldMs)}  warm ${ms(c.warmMs)}  longest main-thread task ${ms(c.longestTaskMs)} (warm ${ms(c.longestWarmTaskMs).trim()})  written ${kb(c.bytes)}`;
  return [
    `store save benchmark (${where}): ${f.books} books with ${(coverBytes / 1000).toFixed(0)} kB covers, ${f.marks} marks, ${f.sessions} sessions; image ${(f.imageBytes / 1048576).toFixed(1)} MiB`,
    line("position-only save", f.positionOnly),
    line("save after one import", f.afterImport),
    line("save of one new mark", f.markAdd),
    line("folding worker's start", f.workerStart),
    line("fold (worker)", f.fullRewrite),
    `  ${"".padEnd(24)} base image read: cold ${kb(f.foldRead.cold).trim()}, warm ${kb(f.foldRead.warm).trim()} (the worker keeps the base it wrote)`,
    line("write of 20,000 rows", f.largeSave),
    `  (warm: median of ${runs - 1} runs; written counts the change record or image and the covers stored; targets: position-only < 20 ms and < 64 KB, any save < 100 ms, no task > 16 ms)`,
  ].join("\n");
}

