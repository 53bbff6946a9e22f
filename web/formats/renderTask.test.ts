import { describe, expect, it } from "vitest";
import { isRenderCancelled, renderTask, taskOf } from "./renderTask";

describe("renderTask", () => {
  it("delivers the work's result", async () => {
    await expect(taskOf(Promise.resolve(7)).promise).resolves.toBe(7);
  });

  it("rejects with RenderCancelled once cancelled, though the work finishes later", async () => {
    let finish: (n: number) => void = () => {};
    let signal: AbortSignal | null = null;
    const task = renderTask<number>((s) => {
      signal = s;
      return new Promise((ok) => (finish = ok));
    });
    task.cancel();
    finish(1);
    const err = await task.promise.catch((e: unknown) => e);
    expect(isRenderCancelled(err)).toBe(true);
    expect(task.cancelled).toBe(true);
    expect(signal!.aborted).toBe(true);
  });

  it("keeps a settled result when cancelled afterwards, and passes failures through", async () => {
    const done = taskOf(Promise.resolve("page"));
    await done.promise;
    done.cancel();
    await expect(done.promise).resolves.toBe("page");
    expect(done.cancelled).toBe(false);
    const bad = renderTask(() => {
      throw new Error("boom");
    });
    await expect(bad.promise).rejects.toThrow("boom");
  });
});
