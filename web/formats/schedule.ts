// Background work on the page's main thread: one-off idle callbacks, and long jobs run in short slices.
// Where the platform has idle callbacks a job runs in idle periods, continuing with the period's time
// left in further short tasks; elsewhere (WebKitGTK) it runs in timer slices, a few after each animation
// frame. Every slice is a task of its own, so input gets its turn between slices; WebKitGTK paints a frame
// only when no task is waiting, so slices back to back would hold painting (and with it resize observers
// and animation frames) back until the job ends: there the slices wait for a frame every few ms. One-off
// work that would hold a job back waits until none runs (`whenQuiet`).
import { LIMITS } from "./messages";
import { platform } from "./platform";

/** Runs `run` when the page is idle (soon after, where idle callbacks are missing); returns the cancel. */
export function whenIdle(run: () => void, timeout: number = LIMITS.idleTimeout): () => void {
  let live = true;
  const go = () => live && run();
  const p = platform();
  if (p.requestIdle) p.requestIdle(go, { timeout });
  else p.setTimer(go, LIMITS.idleFallbackDelay);
  return () => {
    live = false;
  };
}

export interface TimerPacing {
  /** How long tasks run back to back before a frame is offered, ms. */
  burst: number;
  /** The longest wait for an offered frame, ms. */
  frameWait: number;
  /**
   * Whether the task after a frame runs inside the frame's callback (work that belongs to the frame, as a
   * canvas drawn for it) rather than as a task of its own queued from there.
   */
  inFrame: boolean;
  /** When the first burst ends (0: the first task waits for a frame). */
  burstEnd?: number;
  /**
   * The display's frame interval, ms. Given, a burst after a frame ends `frameMargin` ms before a frame is
   * due (the first due at least half a burst away), so the next frame is asked for in time for it: a burst
   * of its own length would end a few ms before the frame after it, and the thread would sit idle until then.
   */
  frameInterval?: number;
  frameMargin?: number;
}

/** The scheduler of a run of tasks (see `timerPacer`), and the time left in its current burst, ms. */
export type TimerPacer = ((run: () => void) => void) & { left(): number };

/**
 * Schedules a run of tasks where frames do not come by themselves while tasks keep coming (WebKitGTK): each
 * next task is a zero-delay timer's until the burst's time has passed, then a frame is offered and the next
 * task runs when it comes, or after the frame wait if it does not (a hidden page). Returns the scheduler of
 * the next task; the bursts it counts are shared by everything scheduled through it.
 */
export function timerPacer(pacing: TimerPacing): TimerPacer {
  let burstEnd = pacing.burstEnd ?? 0;
  const next = (run: () => void) => {
    const p = platform();
    if (!p.requestFrame || p.now() < burstEnd) {
      p.setTimer(run, 0);
      return;
    }
    let went = false;
    const go = (frameTime?: number) => {
      if (went) return;
      went = true;
      burstEnd = burstAfterFrame(pacing, platform().now(), frameTime);
      if (pacing.inFrame) run();
      else platform().setTimer(run, 0);
    };
    p.requestFrame(go);
    p.setTimer(() => go(), pacing.frameWait);
  };
  return Object.assign(next, {
    left: () => (platform().requestFrame ? Math.max(0, burstEnd - platform().now()) : Infinity),
  });
}

/** When a burst that starts `now`, after the frame of `frameTime` (none: no frame came), ends. */
function burstAfterFrame(pacing: TimerPacing, now: number, frameTime?: number): number {
  const interval = pacing.frameInterval;
  if (!interval || frameTime === undefined || !(frameTime <= now) || now - frameTime > pacing.frameWait) return now + pacing.burst;
  const margin = pacing.frameMargin ?? 0;
  let due = frameTime + interval;
  while (due - margin - now < pacing.burst / 2) due += interval;
  return due - margin;
}

export interface AfterFramesOptions {
  /** Where the platform has no animation frames, `run` runs at once rather than after `latest` ms. */
  atOnceWithoutFrames?: boolean;
}

/**
 * Runs `run` once `frames` animation frames have come (the page has painted what was done before it was
 * called), or after `latest` ms if they have not by then (a hidden page; WebKitGTK while tasks keep coming;
 * an infinite `latest` waits for the frames however long they take). Returns the cancel.
 */
export function afterFrames(run: () => void, frames: number, latest: number, options: AfterFramesOptions = {}): () => void {
  const p = platform();
  let went = false;
  const go = () => {
    if (went) return;
    went = true;
    run();
  };
  const cancel = () => {
    went = true;
  };
  if (!p.requestFrame && options.atOnceWithoutFrames) {
    go();
    return cancel;
  }
  if (Number.isFinite(latest)) p.setTimer(go, latest);
  if (!p.requestFrame) return cancel;
  let left = frames;
  const frame = () => {
    if (went) return;
    if (--left <= 0) go();
    else platform().requestFrame?.(frame);
  };
  p.requestFrame(frame);
  return cancel;
}

const clampBudget = (ms: number) => Math.max(LIMITS.idleBudgetMin, Math.min(LIMITS.idleBudgetMax, ms));

/** Jobs running in slices (or waiting for what they go on with), and the one-off work waiting for none to run. */
let running = 0;
const waitingForQuiet = new Set<() => void>();

/**
 * Runs `run` when the page is idle and no job runs in slices (work that would hold a background job back,
 * as making a GL context, which in WebKitGTK keeps the page's thread and its frames for hundreds of ms);
 * returns the cancel.
 */
export function whenQuiet(run: () => void, timeout: number = LIMITS.idleTimeout): () => void {
  let cancelIdle: (() => void) | null = null;
  const start = () => {
    waitingForQuiet.delete(start);
    cancelIdle = whenIdle(() => {
      // a job that began meanwhile goes first
      if (running) {
        cancelIdle = null;
        waitingForQuiet.add(start);
      } else run();
    }, timeout);
  };
  if (running) waitingForQuiet.add(start);
  else start();
  return () => {
    waitingForQuiet.delete(start);
    cancelIdle?.();
  };
}

function jobEnded(): void {
  if (--running > 0) return;
  for (const start of [...waitingForQuiet]) start();
}

/**
 * Runs `step` in slices until it reports it is done or `live` turns false (checked before every slice).
 * `step` works until its `shouldYield` says so and returns true once it has finished, or what it waits
 * for before it can go on (the slices go on once that is fulfilled; the job ends if it is rejected).
 */
export function runInSlices(step: (shouldYield: () => boolean) => boolean | PromiseLike<unknown>, live: () => boolean = () => true): void {
  running++;
  /** Runs a slice; true when the job is over (finished, no longer wanted, or waiting and so handed on). */
  const slice = (budget: number): boolean => {
    if (!live()) {
      jobEnded();
      return true;
    }
    const p = platform();
    const end = p.now() + budget;
    let r: boolean | PromiseLike<unknown>;
    try {
      r = step(() => p.now() >= end);
    } catch (err) {
      jobEnded();
      throw err;
    }
    if (r === false) return false;
    if (r === true) jobEnded();
    else
      Promise.resolve(r).then(
        () => (live() ? schedule() : jobEnded()),
        () => jobEnded(),
      );
    return true;
  };
  const schedule = () => {
    const p = platform();
    if (!p.requestIdle) {
      // after a first short slice the job waits for a frame: the frame of what started it (a book's first
      // page, or the page laid out around the reader's place after a resize) is not held back by its work
      const next = timerPacer({
        burst: LIMITS.frameWork,
        frameWait: LIMITS.frameWait,
        inFrame: false,
        burstEnd: 0,
        frameInterval: LIMITS.frameInterval,
        frameMargin: LIMITS.frameMargin,
      });
      // a slice ends with its burst, so the frame after the burst is not held back
      const timerSlice = () => {
        if (slice(Math.max(LIMITS.timerBudgetMin, Math.min(LIMITS.timerBudget, next.left())))) return;
        next(timerSlice);
      };
      p.setTimer(timerSlice, 0);
      return;
    }
    p.requestIdle(
      (deadline) => {
        // An idle period is longer than one slice: the slices after the first run as tasks of their own
        // while the period lasts, its last few ms too (between frames those were a fifth of the time a
        // whole book took), then the job waits for the next one.
        const inIdle = () => {
          if (slice(clampBudget(deadline.timeRemaining()))) return;
          if (deadline.timeRemaining() >= 1) platform().setTimer(inIdle, 0);
          else schedule();
        };
        inIdle();
      },
      { timeout: LIMITS.idleTimeout },
    );
  };
  schedule();
}
