import { afterEach, describe, expect, it, vi } from "vitest";
import { LIMITS } from "./messages";
import { setPlatform } from "./platform";
import { afterFrames, runInSlices, timerPacer } from "./schedule";

/** A platform without idle callbacks (as WebKitGTK): queued timers with their delays, queued frames, a manual clock. */
function timerPlatform(withFrames: boolean, set = setPlatform) {
  const timers: { run: () => void; ms: number }[] = [];
  const frames: ((frameTime?: number) => void)[] = [];
  const clock = { now: 0 };
  const restore = set({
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

  it("starts with a short slice, then works for a few ms after each frame, leaving the thread to the next frame", () => {
    const p = timerPlatform(true);
    restore = p.restore;
    const ran = job(p, 8);
    runTimers(p);
    // the rest waits for a frame: the frame of what started the job (a page just drawn) comes first
    expect(ran.length).toBe(1);
    expect(p.frames.length).toBe(1);
    // the slices of one burst: until the frame's work time has passed
    const burst = Math.ceil(LIMITS.frameWork / LIMITS.timerBudget);
    p.clock.now += 10;
    p.frames.shift()!();
    runTimers(p);
    expect(ran.length).toBe(1 + burst);
    expect(p.frames.length).toBe(1);
    p.clock.now += 10;
    p.frames.shift()!();
    runTimers(p);
    expect(ran.length).toBe(1 + 2 * burst);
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

  it("cuts a burst's last slice short at the burst's end", () => {
    const p = timerPlatform(true);
    restore = p.restore;
    const budgets: number[] = [];
    runInSlices((shouldYield) => {
      const from = p.clock.now;
      // the burst's first slice overruns its budget by a ms (a step longer than the others)
      p.clock.now += budgets.length === 1 ? LIMITS.timerBudget + 1 : 0.5;
      while (!shouldYield()) p.clock.now += 0.5;
      budgets.push(p.clock.now - from);
      return budgets.length >= 4;
    });
    runTimers(p);
    p.frames.shift()!();
    runTimers(p);
    // the job's first slice is the least; the burst's next slice gets what is left of the frame's work time
    expect(budgets).toEqual([LIMITS.timerBudgetMin, LIMITS.timerBudget + 1, LIMITS.frameWork - LIMITS.timerBudget - 1]);
    expect(p.frames.length).toBe(1);
  });

  it("runs back to back where there are no frames at all", () => {
    const p = timerPlatform(false);
    restore = p.restore;
    const ran = job(p, 6);
    runTimers(p);
    expect(ran.length).toBe(6);
  });
});

describe("runInSlices with idle callbacks", () => {
  it("fills an idle period with slices of its remaining time, the last few ms too, then waits for the next", () => {
    const idles: ((d: { timeRemaining(): number; didTimeout: boolean }) => void)[] = [];
    const timers: (() => void)[] = [];
    const clock = { now: 0 };
    restore = setPlatform({
      requestIdle: (run) => void idles.push(run),
      setTimer: (run) => void timers.push(run),
      requestFrame: null,
      now: () => clock.now,
    });
    const slices: number[] = [];
    runInSlices((shouldYield) => {
      const start = clock.now;
      while (!shouldYield()) clock.now += 1;
      slices.push(clock.now - start);
      return slices.length >= 5;
    });
    // a period of 26 ms: 12 + 12, then its last 2 ms get a slice of the least budget rather than nothing
    const periodEnd = 26;
    idles.shift()!({ timeRemaining: () => Math.max(0, periodEnd - clock.now), didTimeout: false });
    while (timers.length) timers.shift()!();
    expect(slices).toEqual([12, 12, LIMITS.idleBudgetMin]);
    expect(idles).toHaveLength(1); // the job goes on in the next period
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

  it.each<[string, "frame" | "fallback", number | undefined, number, number]>([
    ["a burst after a frame ends shortly before the next frame is due", "frame", 100, 101, 114],
    ["a frame come late: the burst runs on to the frame after", "frame", 100, 110, 130],
    ["a frame without its time: the burst's own length", "frame", undefined, 101, 113],
    ["no frame came (the fallback): the burst's own length", "fallback", undefined, 200, 212],
  ])("%s", (_, how, frameTime, at, burstEnd) => {
    const p = timerPlatform(true);
    restore = p.restore;
    const next = timerPacer({ burst: 12, frameWait: 30, inFrame: true, frameInterval: 16, frameMargin: 2 });
    const ran: number[] = [];
    const task = () => {
      ran.push(p.clock.now);
      p.clock.now += 1;
      if (p.clock.now < 400) next(task);
    };
    next(task);
    p.clock.now = at;
    if (how === "frame") p.frames.shift()!(frameTime);
    else runAll(p, 30);
    runAll(p);
    // tasks back to back, 1 ms each, until the burst ends; then the next frame is asked for (the one that
    // never came is still asked for too)
    expect(ran[0]).toBe(at);
    expect(ran[ran.length - 1] + 1).toBe(burstEnd);
    expect(p.frames.length).toBe(how === "frame" ? 1 : 2);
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
  type Step = "frame" | "timer" | "cancel";
  it.each<[string, boolean, number, boolean, number[], Step[], number[]]>([
    ["runs after the given frames, once, its fallback doing nothing", true, 300, false, [300], ["frame", "frame", "timer"], [0, 1, 1]],
    ["runs at the fallback where the frames do not come in time, once", true, 300, false, [300], ["frame", "timer", "frame"], [0, 1, 1]],
    ["runs at the fallback where there are no frames", false, 300, false, [300], ["timer"], [1]],
    ["runs at once where there are no frames, when asked to", false, 300, true, [], [], []],
    ["waits for the frames however long without a fallback", true, Infinity, true, [], ["frame", "frame"], [0, 1]],
    ["does not run once cancelled, neither at a frame nor at the fallback", true, 300, false, [300], ["frame", "cancel", "frame", "timer"], [0, 0, 0, 0]],
  ])("%s", (_, withFrames, latest, atOnceWithoutFrames, timers, steps, ran) => {
    const p = timerPlatform(withFrames);
    restore = p.restore;
    let n = 0;
    const cancel = afterFrames(() => n++, 2, latest, { atOnceWithoutFrames });
    expect(p.timers.map((t) => t.ms)).toEqual(timers);
    expect(n).toBe(!withFrames && atOnceWithoutFrames ? 1 : 0);
    const seen = steps.map((step) => {
      if (step === "timer") p.timers.shift()!.run();
      else if (step === "frame") p.frames.shift()?.();
      else cancel();
      return n;
    });
    expect(seen).toEqual(ran);
    expect(p.frames.length).toBe(0);
  });
});

describe("whenQuiet", () => {
  /** The scheduler afresh (no job left over from the tests above) on a platform without frames. */
  const fresh = async () => {
    vi.resetModules();
    const [schedule, { setPlatform: set }] = await Promise.all([import("./schedule"), import("./platform")]);
    const p = timerPlatform(false, set);
    restore = p.restore;
    return { ...schedule, p };
  };

  it("waits for every job in slices to end, also while one waits for what it goes on with", async () => {
    const { runInSlices, whenQuiet, p } = await fresh();
    let arrive = () => {};
    const arrival = new Promise<void>((ok) => (arrive = ok));
    let steps = 0;
    // a job that waits once for its input, then finishes
    runInSlices(() => (++steps === 1 ? arrival : true));
    let quiet = 0;
    whenQuiet(() => quiet++);
    const cancelled = whenQuiet(() => quiet++);
    cancelled();
    const settle = async () => {
      for (let i = 0; i < 5; i++) {
        while (p.timers.length) p.timers.shift()!.run();
        await Promise.resolve();
      }
    };
    await settle();
    expect(steps).toBe(1);
    expect(quiet).toBe(0);
    arrive();
    await settle();
    expect(steps).toBe(2);
    expect(quiet).toBe(1);
    // with no job running, at once (when idle)
    whenQuiet(() => quiet++);
    await settle();
    expect(quiet).toBe(2);
  });

  it("counts a job no longer wanted as ended", async () => {
    const { runInSlices, whenQuiet, p } = await fresh();
    let live = true;
    runInSlices(() => false, () => live);
    let quiet = 0;
    whenQuiet(() => quiet++);
    for (let i = 0; i < 3; i++) p.timers.shift()!.run();
    expect(quiet).toBe(0);
    live = false;
    while (p.timers.length) p.timers.shift()!.run();
    expect(quiet).toBe(1);
  });
});
