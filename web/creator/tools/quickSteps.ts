// The quick studio's phases and its five steps: which step a phase stands on, and how each step shows.

export type QuickPhase = "idle" | "digesting" | "quoting" | "copying" | "rendering" | "done";

export const QUICK_STEPS = ["选一本书", "深度拆解", "挑出金句", "写小红书文案", "排版出图"] as const;

const STEP_OF: Record<QuickPhase, number> = { idle: 1, digesting: 2, quoting: 3, copying: 4, rendering: 5, done: 5 };

/** The step (1 to 5) a phase stands on. */
export const stepOfPhase = (phase: QuickPhase): number => STEP_OF[phase];

/** A phase that is neither waiting to start nor finished. */
export const isRunning = (phase: QuickPhase) => phase !== "idle" && phase !== "done";

export type StepState = "done" | "active" | "current" | "todo";

/** Steps before the current one are done; the current one is active while a run goes on, else current. */
export function stepState(step: number, phase: QuickPhase): StepState {
  const at = stepOfPhase(phase);
  if (step < at) return "done";
  if (step > at) return "todo";
  return isRunning(phase) ? "active" : "current";
}

/** m:ss of a duration in ms. */
export function clock(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}
