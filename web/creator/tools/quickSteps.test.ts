import { describe, expect, it } from "vitest";
import { clock, stepOfPhase, stepState, type QuickPhase } from "./quickSteps";

describe("quick studio steps", () => {
  it.each([
    { phase: "idle", step: 1, states: ["current", "todo", "todo", "todo", "todo"] },
    { phase: "digesting", step: 2, states: ["done", "active", "todo", "todo", "todo"] },
    { phase: "quoting", step: 3, states: ["done", "done", "active", "todo", "todo"] },
    { phase: "copying", step: 4, states: ["done", "done", "done", "active", "todo"] },
    { phase: "rendering", step: 5, states: ["done", "done", "done", "done", "active"] },
    { phase: "done", step: 5, states: ["done", "done", "done", "done", "current"] },
  ] as { phase: QuickPhase; step: number; states: string[] }[])("$phase stands on step $step", ({ phase, step, states }) => {
    expect(stepOfPhase(phase)).toBe(step);
    expect([1, 2, 3, 4, 5].map((s) => stepState(s, phase))).toEqual(states);
  });

  it.each([
    [0, "0:00"],
    [59_999, "0:59"],
    [61_000, "1:01"],
    [754_000, "12:34"],
  ])("clock of %i ms is %s", (ms, text) => expect(clock(ms)).toBe(text));
});
