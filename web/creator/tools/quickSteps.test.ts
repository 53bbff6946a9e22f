import { describe, expect, it } from "vitest";
import { applyRunEvent, liveFromRun, type LiveChapter } from "./liveChapters";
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

describe("live chapters", () => {
  const start = liveFromRun([
    { idx: 1, title: "", status: "running", content: "半章" },
    { idx: 0, title: "开端", status: "done", content: "整章" },
  ]);

  it("reads the run's chapters in order, naming untitled ones by number", () => {
    expect(start).toEqual([
      { idx: 0, title: "开端", status: "done", text: "整章" },
      { idx: 1, title: "第 2 章", status: "running", text: "半章" },
    ]);
  });

  it.each([
    { name: "a partial grows a running chapter", event: { type: "partial", chapterIdx: 1, content: "续写" }, at: 1, want: { status: "running", text: "半章续写" } },
    { name: "a partial leaves a done chapter alone", event: { type: "partial", chapterIdx: 0, content: "重复" }, at: 0, want: { status: "done", text: "整章" } },
    { name: "a partial of an unseen chapter adds it", event: { type: "partial", chapterIdx: 2, content: "新" }, at: 2, want: { title: "第 3 章", status: "running", text: "新" } },
    { name: "chapter_done marks it done", event: { type: "chapter_done", chapterIdx: 1 }, at: 1, want: { status: "done", text: "半章" } },
    { name: "other events change nothing", event: { type: "progress", current: 1, total: 2 }, at: 1, want: { status: "running", text: "半章" } },
  ] as { name: string; event: Parameters<typeof applyRunEvent>[1]; at: number; want: Partial<LiveChapter> }[])("$name", ({ event, at, want }) => {
    const next = applyRunEvent(start, event);
    expect(next[at]).toMatchObject(want);
    expect(start[1].text).toBe("半章");
  });
});
