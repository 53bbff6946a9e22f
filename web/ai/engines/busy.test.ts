import { describe, expect, it, vi } from "vitest";
import { reportAiProgress, runAiJob, subscribeAiBusy } from "./busy";
import type { AiBusyState } from "./types";

describe("AI busy state", () => {
  it("overlapping jobs: the last started gets the reports, the first to end clears both", async () => {
    const seen: AiBusyState[] = [];
    const stop = subscribeAiBusy((s) => seen.push(s));
    const first = vi.fn();
    const second = vi.fn();
    let endFirst!: () => void;
    const jobA = runAiJob(first, "甲", () => new Promise<string>((ok) => (endFirst = () => ok("A"))));
    let failB!: (e: Error) => void;
    const jobB = runAiJob(second, "乙", () => new Promise<string>((_ok, no) => (failB = no)));
    reportAiProgress("步骤", 1, 3);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith("步骤", 1, 3);
    endFirst();
    expect(await jobA).toBe("A");
    reportAiProgress("之后", 2, 3);
    expect(second).toHaveBeenCalledTimes(1);
    const boom = new Error("boom");
    failB(boom);
    await expect(jobB).rejects.toBe(boom);
    stop();
    reportAiProgress("没人听", 0, 0);
    const start = seen[0].seq;
    expect(seen.map((s) => [s.busy, s.label, s.seq - start])).toEqual([
      [false, "", 0],
      [true, "甲", 1],
      [true, "乙", 2],
      [true, "步骤", 3],
      [false, "", 4],
      [true, "之后", 5],
      [false, "", 6],
    ]);
  });
});
