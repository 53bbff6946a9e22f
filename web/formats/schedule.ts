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
      let burstEnd = p.now() + LIMITS.frameWork;
      const timerSlice = () => {
        if (!live() || slice(LIMITS.timerBudget)) return;
        const q = platform();
        if (!q.requestFrame || q.now() < burstEnd) {
          q.setTimer(timerSlice, 0);
          return;
        }
        let went = false;
        const go = () => {
          if (went) return;
          went = true;
          burstEnd = platform().now() + LIMITS.frameWork;
          platform().setTimer(timerSlice, 0);
        };
        q.requestFrame(go);
        q.setTimer(go, LIMITS.frameWait);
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
