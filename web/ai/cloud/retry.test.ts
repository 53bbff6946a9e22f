import { describe, expect, it } from "vitest";
import { withRetry } from "./retry";

/** A call failing its first `fails` times, then answering "ok". */
function flaky(fails: number) {
  let calls = 0;
  const call = async () => {
    calls++;
    if (calls <= fails) throw new Error(`失败 ${calls}`);
    return "ok";
  };
  return { call, calls: () => calls };
}

describe("withRetry", () => {
  it.each([
    { name: "first try answers", fails: 0, attempts: 4, result: "ok", calls: 1, pauses: 0 },
    { name: "answers on the last attempt", fails: 3, attempts: 4, result: "ok", calls: 4, pauses: 3 },
    { name: "every attempt fails: a pause after the last too", fails: 9, attempts: 4, error: "失败 4", calls: 4, pauses: 4 },
    { name: "two attempts", fails: 9, attempts: 2, error: "失败 2", calls: 2, pauses: 2 },
    { name: "at least one attempt", fails: 9, attempts: 0, error: "失败 1", calls: 1, pauses: 1 },
  ])("$name", async ({ fails, attempts, result, error, calls, pauses }) => {
    const f = flaky(fails);
    const slept: number[] = [];
    const p = withRetry(f.call, attempts, async (ms) => void slept.push(ms));
    if (error) await expect(p).rejects.toThrow(error);
    else expect(await p).toBe(result);
    expect(f.calls()).toBe(calls);
    expect(slept).toEqual(Array(pauses).fill(2500));
  });
});
