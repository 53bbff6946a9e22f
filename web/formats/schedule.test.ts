import { afterEach, describe, expect, it } from "vitest";
import { LIMITS } from "./messages";
import { setPlatform } from "./platform";
import { afterFrames, runInSlices, timerPacer } from "./schedule";

/** A platform without idle callbacks (as WebKitGTK): queued timers with their delays, queued frames, a manual clock. */
function timerPlatform(withFrames: boolean) {
  const timers: { run: () => void; ms: number }[] = [];
  const frames: (() => void)[] = [];
  const clock = { now: 0 };
  const restore = setPlatform({
    requestIdle: null,
    setTimer: (run, ms) => void timers.push({ run, ms }),
    requestFrame: withFrames ? (run) => void frames.push(run) : null,
    now: () => clock.now,
  });
  return { timers, frames, clock, restore };
}

let restore = () => {};
afterEach(() => restore());

describe("runInSlices without idle callbacks", () => {
  /** A job of `slices` slices, each taking the timer budget on the clock. */
  const job = (p: ReturnType<typeof timerPlatform>, slices: number) => {
    const ran: number[] = [];
    runInSlices(() => {
      ran.push(p.clock.now);
      p.clock.now += LIMITS.timerBudget;
      return ran.length >= slices;
    });
    return ran;
  };
  const runTimers = (p: ReturnType<typeof timerPlatform>, delay = 0) => {
    let n = 0;
    for (let t = p.timers.findIndex((x) => x.ms === delay); t >= 0; t = p.timers.findIndex((x) => x.ms === delay)) {
      p.timers.splice(t, 1)[0].run();
      n++;
    }
    return n;
  };

  it("works for a few ms after each frame, then leaves the thread to the next frame", () => {
    const p = timerPlatform(true);
    restore = p.restore;
    const ran = job(p, 6);
    runTimers(p);
    // the slices of one burst: until the frame's work time has passed
    expect(ran.length).toBe(Math.ceil(LIMITS.frameWork / LIMITS.timerBudget));
    expect(p.frames.length).toBe(1);
    p.clock.now += 10;
    p.frames.shift()!();
    runTimers(p);
    expect(ran.length).toBe(2 * Math.ceil(LIMITS.frameWork / LIMITS.timerBudget));
    // the fallback timer of a frame that came does nothing
    const before = ran.length;
    runTimers(p, LIMITS.frameWait);
    expect(ran.length).toBe(before);
  });

  it("goes on by timer when no frame comes (a hidden page)", () => {
    const p = timerPlatform(true);
    restore = p.restore;
    const ran = job(p, 6);
    while (ran.length < 6 && runTimers(p) + runTimers(p, LIMITS.frameWait) > 0);
    expect(ran.length).toBe(6);
    expect(p.timers.length).toBe(0);
  });

  it("runs back to back where there are no frames at all", () => {
    const p = timerPlatform(false);
    restore = p.restore;
    const ran = job(p, 6);
    runTimers(p);
    expect(ran.length).toBe(6);
  });
});

describe("timerPacer", () => {
  const runAll = (p: ReturnType<typeof timerPlatform>, delay = 0) => {
    for (let t = p.timers.findIndex((x) => x.ms === delay); t >= 0; t = p.timers.findIndex((x) => x.ms === delay)) p.timers.splice(t, 1)[0].run();
  };

  it.each([
    ["a task of its own after the frame", false, [0, 3]],
    ["the task inside the frame's callback", true, [0, 3, 20]],
  ])("%s", (_, inFrame, inFrameCallback) => {
    const p = timerPlatform(true);
    restore = p.restore;
    const next = timerPacer({ burst: 10, frameWait: 30, inFrame, burstEnd: 4 });
    const ran: number[] = [];
    const task = () => {
      ran.push(p.clock.now);
      p.clock.now += 3;
      if (ran.length < 4) next(task);
    };
    next(task);
    runAll(p);
    // back to back until the burst's end (at 4 ms), then a frame is offered
    expect(ran).toEqual([0, 3]);
    expect(p.frames.length).toBe(1);
    p.clock.now = 20;
    p.frames.shift()!();
    expect(ran).toEqual(inFrameCallback);
    runAll(p);
    // a new burst of 10 ms from the frame
    expect(ran).toEqual([0, 3, 20, 23]);
    // the fallback of a frame that came does nothing
    runAll(p, 30);
    expect(ran.length).toBe(4);
  });

  it("waits for a frame before the first task when no burst is under way, and goes on without one that never comes", () => {
    const p = timerPlatform(true);
    restore = p.restore;
    const next = timerPacer({ burst: 10, frameWait: 30, inFrame: true });
    let ran = 0;
    next(() => ran++);
    runAll(p);
    expect(ran).toBe(0);
    runAll(p, 30);
    expect(ran).toBe(1);
    p.frames.shift()!();
    expect(ran).toBe(1);
  });

  it("runs every task by timer where there are no frames", () => {
    const p = timerPlatform(false);
    restore = p.restore;
    const next = timerPacer({ burst: 10, frameWait: 30, inFrame: true });
    let ran = 0;
    for (let i = 0; i < 3; i++) next(() => ran++);
    expect(p.timers.map((t) => t.ms)).toEqual([0, 0, 0]);
    runAll(p);
    expect(ran).toBe(3);
  });
});

describe("afterFrames", () => {
  it.each([
    ["runs after the given frames, once, its fallback doing nothing", true, ["frame", "frame", "timer"], [0, 1, 1]],
    ["runs at the fallback where the frames do not come in time, once", true, ["frame", "timer", "frame"], [0, 1, 1]],
    ["runs at the fallback where there are no frames", false, ["timer"], [1]],
  ])("%s", (_, withFrames, steps, ran) => {
    const p = timerPlatform(withFrames);
    restore = p.restore;
    let n = 0;
    afterFrames(() => n++, 2, 300);
    expect(p.timers.map((t) => t.ms)).toEqual([300]);
    const seen = steps.map((step) => {
      if (step === "timer") p.timers.shift()!.run();
      else p.frames.shift()!();
      return n;
    });
    expect(seen).toEqual(ran);
    expect(p.frames.length).toBe(0);
  });
});
