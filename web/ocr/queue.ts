// The page's OCR queue: one state per book, at most one run at a time (first in, first out), the question
// before a long run, and the hooks views follow. Nothing is stored: after a reload a book is "idle" until
// its output file is found again ("done").
import { useEffect, useSyncExternalStore } from "react";
import type { OcrClient, OcrDoneEvent, OcrErrorEvent, OcrProbe, OcrProgressEvent, OcrWarnEvent } from "../host/ocr";
import { failedPagesText, longJobQuestion, LONG_JOB_PAGES } from "./messages";

export type OcrPhase = "idle" | "queued" | "running" | "done" | "failed" | "unsupported";

export interface OcrJob {
  bookId: string;
  /** The full path of the book's own PDF (its `originRef` when it was opened from an OCR'd copy). */
  srcPath: string;
  /** The book's page count as far as known; 0 when unknown. */
  pages: number;
}

export interface OcrJobState {
  phase: OcrPhase;
  page: number;
  total: number;
  warns: string[];
  stage?: string;
  error?: string;
  outPath?: string;
  engine?: string;
}

export interface OcrActivity {
  active: boolean;
  items: { bookId: string; state: OcrJobState }[];
}

export interface OcrQueueDeps {
  client: Pick<OcrClient, "probe" | "start" | "cancel" | "outputPath" | "subscribe">;
  confirm(message: string): boolean;
  isDesktop(): boolean;
}

const DEFAULT_STATE: OcrJobState = Object.freeze({ phase: "idle", page: 0, total: 0, warns: [] as string[] }) as OcrJobState;
const EMPTY_ACTIVITY: OcrActivity = { active: false, items: [] };
/** Events held back while a start is pending; a run that floods more than this before its reply loses the oldest. */
const EARLY_EVENTS_MAX = 500;

type Patch = { [K in keyof OcrJobState]?: OcrJobState[K] | undefined };
type HostEvent =
  | { kind: "progress"; e: OcrProgressEvent }
  | { kind: "warn"; e: OcrWarnEvent }
  | { kind: "done"; e: OcrDoneEvent }
  | { kind: "error"; e: OcrErrorEvent };

interface PendingStart {
  job: OcrJob;
  /** The user cancelled the book while its start request was out: the run is ended once it has an id. */
  cancelled: boolean;
  early: HostEvent[];
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function createOcrQueue(deps: OcrQueueDeps) {
  const states = new Map<string, OcrJobState>();
  const listeners = new Set<() => void>();
  const waiting: OcrJob[] = [];
  const lastJobs = new Map<string, OcrJob>();
  let current: { job: OcrJob; taskId: string } | null = null;
  let starting: PendingStart | null = null;
  let probe: OcrProbe | null = null;
  let initDone: Promise<void> | null = null;
  let activity: OcrActivity = EMPTY_ACTIVITY;
  let activityStale = true;

  function notify(): void {
    activityStale = true;
    for (const l of [...listeners]) l();
  }

  const stateOf = (bookId: string): OcrJobState => states.get(bookId) ?? DEFAULT_STATE;

  /** Merges the fields given into the book's state; a field given as undefined is cleared. */
  function update(bookId: string, patch: Patch): void {
    const next = { ...stateOf(bookId), ...patch } as OcrJobState;
    for (const key of Object.keys(next) as (keyof OcrJobState)[]) if (next[key] === undefined) delete next[key];
    states.set(bookId, next);
    notify();
  }

  // ---- host events: matched to the current run by task id; held back while its start is pending
  function receive(ev: HostEvent): void {
    if (starting && !current) {
      if (starting.early.length >= EARLY_EVENTS_MAX) starting.early.shift();
      starting.early.push(ev);
      return;
    }
    if (!current || ev.e.taskId !== current.taskId) return;
    apply(current.job.bookId, ev);
  }

  function apply(bookId: string, ev: HostEvent): void {
    switch (ev.kind) {
      case "progress":
        update(bookId, { phase: "running", page: ev.e.page, total: ev.e.total, stage: ev.e.stage });
        return;
      case "warn":
        update(bookId, { warns: [...stateOf(bookId).warns, ev.e.message] });
        return;
      case "done": {
        const failed = Array.isArray(ev.e.failed) ? ev.e.failed.length : 0;
        update(bookId, {
          phase: "done",
          page: ev.e.pages,
          total: ev.e.pages,
          outPath: ev.e.out,
          engine: ev.e.engine,
          error: failed > 0 ? failedPagesText(failed) : undefined,
        });
        current = null;
        void pump();
        return;
      }
      case "error":
        update(bookId, { phase: ev.e.code === "NO_ENGINE" ? "unsupported" : "failed", error: ev.e.message });
        current = null;
        void pump();
        return;
    }
  }

  function init(): Promise<void> {
    initDone ??= (async () => {
      if (!deps.isDesktop()) {
        probe = null;
        notify();
        return;
      }
      probe = await deps.client.probe();
      notify();
      await deps.client.subscribe({
        onProgress: (e) => receive({ kind: "progress", e }),
        onDone: (e) => receive({ kind: "done", e }),
        onWarn: (e) => receive({ kind: "warn", e }),
        onError: (e) => receive({ kind: "error", e }),
      });
    })();
    return initDone;
  }

  /** Starts the next waiting job unless a run is current or being started. */
  async function pump(): Promise<void> {
    if (current || starting) return;
    const job = waiting.shift();
    if (!job) return;
    update(job.bookId, { phase: "queued", page: 0, total: job.pages, warns: [], error: undefined, stage: undefined });
    const pending: PendingStart = { job, cancelled: false, early: [] };
    starting = pending;
    let taskId: string;
    try {
      taskId = await deps.client.start({ bookId: job.bookId, srcPath: job.srcPath, maxPages: 0 });
    } catch (e) {
      starting = null;
      if (!pending.cancelled) update(job.bookId, { phase: "unsupported", error: errorText(e) });
      void pump();
      return;
    }
    starting = null;
    if (pending.cancelled) {
      await deps.client.cancel(taskId);
      void pump();
      return;
    }
    current = { job, taskId };
    update(job.bookId, { phase: "running" });
    for (const ev of pending.early) if (ev.e.taskId === taskId && current?.taskId === taskId) apply(job.bookId, ev);
  }

  async function enqueueOcr(job: OcrJob): Promise<void> {
    await init();
    const phase = stateOf(job.bookId).phase;
    if (phase === "queued" || phase === "running") return;
    if (probe && !probe.available) {
      update(job.bookId, { phase: "unsupported", error: probe.detail });
      return;
    }
    waiting.push(job);
    lastJobs.set(job.bookId, job);
    update(job.bookId, { phase: "queued", total: job.pages, page: 0, warns: [], stage: undefined });
    void pump();
  }

  /** A long book asks first; declining does nothing. */
  async function startOcrWithConfirm(job: OcrJob): Promise<void> {
    if (job.pages > LONG_JOB_PAGES && !deps.confirm(longJobQuestion(job.pages))) return;
    await enqueueOcr(job);
  }

  async function retryOcr(job: OcrJob): Promise<void> {
    update(job.bookId, { phase: "idle", error: undefined, warns: [] });
    await enqueueOcr(job);
  }

  async function cancelOcr(bookId: string): Promise<void> {
    await init();
    if (current && current.job.bookId === bookId) {
      const { taskId } = current;
      // forget the run first: its closing error, which the cancel provokes, then matches nothing
      current = null;
      await deps.client.cancel(taskId);
    }
    if (starting && starting.job.bookId === bookId) starting.cancelled = true;
    const at = waiting.findIndex((j) => j.bookId === bookId);
    if (at >= 0) waiting.splice(at, 1);
    update(bookId, { phase: "idle", page: 0, error: undefined, stage: undefined });
    void pump();
  }

  /** After a reload: a book whose output file exists is "done". Desktop only. */
  async function restore(bookId: string): Promise<void> {
    if (!deps.isDesktop()) return;
    await init();
    const busyOrDone = () => ["running", "queued", "done"].includes(stateOf(bookId).phase);
    if (busyOrDone()) return;
    const path = await deps.client.outputPath(bookId);
    if (path && !busyOrDone()) update(bookId, { phase: "done", outPath: path });
  }

  function subscribeStore(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  }

  function getActivity(): OcrActivity {
    if (!activityStale) return activity;
    activityStale = false;
    const items = [...states].filter(([, s]) => s.phase === "running" || s.phase === "queued" || s.phase === "failed");
    const same = items.length === activity.items.length && items.every(([id, s], i) => activity.items[i].bookId === id && activity.items[i].state === s);
    if (!same) activity = items.length ? { active: true, items: items.map(([bookId, state]) => ({ bookId, state })) } : EMPTY_ACTIVITY;
    return activity;
  }

  function useOcrState(bookId: string): OcrJobState {
    const state = useSyncExternalStore(subscribeStore, () => stateOf(bookId));
    useEffect(() => {
      void init();
      void restore(bookId);
    }, [bookId]);
    return state;
  }

  /** The probe result, re-rendered when it arrives. */
  function useOcrProbe(): OcrProbe | null {
    const value = useSyncExternalStore(subscribeStore, () => probe);
    useEffect(() => {
      void init();
    }, []);
    return value;
  }

  function useOcrActivity(): OcrActivity {
    const value = useSyncExternalStore(subscribeStore, getActivity);
    useEffect(() => {
      void init();
    }, []);
    return value;
  }

  return {
    enqueueOcr,
    startOcrWithConfirm,
    retryOcr,
    cancelOcr,
    useOcrState,
    useOcrActivity,
    useOcrProbe,
    getOcrOutputPath: (bookId: string) => deps.client.outputPath(bookId),
    getOcrProbe: () => probe,
    getLastOcrJob: (bookId: string) => lastJobs.get(bookId) ?? null,
    /** Resolves once the probe is known and the events are listened to. */
    whenOcrReady: init,
    /** The book's state now (outside React). */
    getOcrState: stateOf,
    restoreOcrState: restore,
    subscribeOcr: subscribeStore,
    getOcrActivity: getActivity,
  };
}

export type OcrQueue = ReturnType<typeof createOcrQueue>;
