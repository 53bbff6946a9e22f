// Background work on the page's main thread: one-off idle callbacks, and long jobs run in short slices.
// Where the platform has idle callbacks a job runs in idle periods, continuing with the period's time
// left in further short tasks; elsewhere (WebKitGTK) it runs in timer slices, a few after each animation
// frame. Every slice is a task of its own, so input gets its turn between slices; WebKitGTK paints a frame
// only when no task is waiting, so slices back to back would hold painting (and with it resize observers
// and animation frames) back until the job ends: there the slices wait for a frame every few ms.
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
}

/**
 * Schedules a run of tasks where frames do not come by themselves while tasks keep coming (WebKitGTK): each
 * next task is a zero-delay timer's until the burst's time has passed, then a frame is offered and the next
 * task runs when it comes, or after the frame wait if it does not (a hidden page). Returns the scheduler of
 * the next task; the bursts it counts are shared by everything scheduled through it.
 */
export function timerPacer(pacing: TimerPacing): (run: () => void) => void {
  let burstEnd = pacing.burstEnd ?? 0;
  return (run) => {
    const p = platform();
    if (!p.requestFrame || p.now() < burstEnd) {
      p.setTimer(run, 0);
      return;
    }
    let went = false;
    const go = () => {
      if (went) return;
      went = true;
      burstEnd = platform().now() + pacing.burst;
      if (pacing.inFrame) run();
      else platform().setTimer(run, 0);
    };
    p.requestFrame(go);
    p.setTimer(go, pacing.frameWait);
  };
}

/**
 * Runs `run` once `frames` animation frames have come (the page has painted what was done before it was
 * called), or after `latest` ms if they have not by then (a hidden page; WebKitGTK while tasks keep coming).
 */
export function afterFrames(run: () => void, frames: number, latest: number): void {
  const p = platform();
  let went = false;
  const go = () => {
    if (went) return;
    went = true;
    run();
  };
  p.setTimer(go, latest);
  if (!p.requestFrame) return;
  let left = frames;
  const frame = () => {
    if (--left <= 0) go();
    else platform().requestFrame?.(frame);
  };
  p.requestFrame(frame);
}

const clampBudget = (ms: number) => Math.max(LIMITS.idleBudgetMin, Math.min(LIMITS.idleBudgetMax, ms));

/**
 * Runs `step` in slices until it reports it is done or `live` turns false (checked before every slice).
 * `step` works until its `shouldYield` says so and returns true once it has finished.
 */
export function runInSlices(step: (shouldYield: () => boolean) => boolean, live: () => boolean = () => true): void {
  const slice = (budget: number): boolean => {
    const p = platform();
    const end = p.now() + budget;
    return step(() => p.now() >= end);
  };
  const schedule = () => {
    const p = platform();
    if (!p.requestIdle) {
      const next = timerPacer({ burst: LIMITS.frameWork, frameWait: LIMITS.frameWait, inFrame: false, burstEnd: p.now() + LIMITS.frameWork });
      const timerSlice = () => {
        if (!live() || slice(LIMITS.timerBudget)) return;
        next(timerSlice);
      };
      p.setTimer(timerSlice, 0);
      return;
    }
    p.requestIdle(
      (deadline) => {
        // An idle period is longer than one slice: the slices after the first run as tasks of their own
        // while the period lasts, then the job waits for the next one.
        const inIdle = () => {
          if (!live() || slice(clampBudget(deadline.timeRemaining()))) return;
          if (deadline.timeRemaining() >= LIMITS.idleBudgetMin) platform().setTimer(inIdle, 0);
          else schedule();
        };
        inIdle();
      },
      { timeout: LIMITS.idleTimeout },
    );
  };
  schedule();
}
