import { describe, expect, it } from "vitest";
import { throttleBusy, type AiBusyView, type BusyClock } from "./aiBusy";

/** A clock the test moves by hand. */
function manualClock() {
  let t = 0;
  let timers: { at: number; run(): void }[] = [];
  const clock: BusyClock = {
    now: () => t,
    later: (run, ms) => {
      const timer = { at: t + ms, run };
      timers.push(timer);
      return () => (timers = timers.filter((x) => x !== timer));
    },
  };
  const advance = (ms: number) => {
    t += ms;
    const due = timers.filter((x) => x.at <= t);
    timers = timers.filter((x) => x.at > t);
    due.forEach((x) => x.run());
  };
  return { clock, advance };
}

const s = (busy: boolean, label: string): AiBusyView => ({ busy, label });

describe("AI busy indicator thinning", () => {
  // each step: wait ms, then push a status (or only wait); the applied labels so far
  it.each([
    ["the first status, and a flip of the busy flag, apply at once", [[0, s(false, "")], [10, s(true, "a")], [10, s(false, "")]], ["", "a", ""]],
    ["same-flag statuses within 600 ms wait; the newest applies 600 ms after the last", [[0, s(true, "a")], [100, s(true, "b")], [100, s(true, "c")], [399, null], [1, null]], ["a", "c"]],
    ["600 ms after the last application a status applies at once", [[0, s(true, "a")], [600, s(true, "b")]], ["a", "b"]],
    ["a flip while one waits applies at once and drops the waiting one", [[0, s(true, "a")], [100, s(true, "b")], [100, s(false, "")], [1000, null]], ["a", ""]],
  ] as const)("%s", (_name, steps, applied) => {
    const { clock, advance } = manualClock();
    const seen: string[] = [];
    const t = throttleBusy((v) => seen.push(v.label), clock);
    for (const [ms, status] of steps) {
      advance(ms);
      if (status) t.push(status);
    }
    expect(seen).toEqual(applied);
  });

  it("stop drops the status still waiting", () => {
    const { clock, advance } = manualClock();
    const seen: string[] = [];
    const t = throttleBusy((v) => seen.push(v.label), clock);
    t.push(s(true, "a"));
    t.push(s(true, "b"));
    t.stop();
    advance(2000);
    expect(seen).toEqual(["a"]);
  });
});
