import { describe, expect, it } from "vitest";
import { formatReadingTime, totalReadingSec } from "./readingTime";
import { SessionClock } from "./sessions";

const T0 = 1_700_000_000_000;

/** Ticks every 5 s from T0 for `ticks` ticks; returns the sessions by tick number. */
function run(clock: SessionClock, ticks: number, visible: (i: number) => boolean = () => true) {
  const out: [number, number, number][] = [];
  for (let i = 1; i <= ticks; i++) for (const s of clock.tick(T0 + i * 5000, visible(i))) out.push([i, s.durationSec, s.startedAt]);
  return out;
}

describe("SessionClock", () => {
  it("stores 130 s of reading as 60 s at the 12th tick, 60 s at the 24th, and 10 s on closing after the 26th", () => {
    const clock = new SessionClock("b", T0);
    expect(run(clock, 26)).toEqual([
      [12, 60, T0],
      [24, 60, T0 + 60_000],
    ]);
    expect(clock.stop(T0 + 26 * 5000 + 1000)).toEqual([{ bookId: "b", startedAt: T0 + 121_000, durationSec: 10 }]);
    expect(clock.stop(T0 + 200_000)).toEqual([]);
  });

  it("stores nothing for 3 s, and nothing for less than 5 s after the last session", () => {
    expect(new SessionClock("b", T0).stop(T0 + 3000)).toEqual([]);
    const clock = new SessionClock("b", T0);
    expect(run(clock, 12)).toHaveLength(1);
    clock.tick(T0 + 64_000, true);
    expect(clock.stop(T0 + 65_000)).toEqual([]);
  });

  it("does not count hidden time, not even the tick that ends it", () => {
    const clock = new SessionClock("b", T0);
    // visible for ticks 1-2 (10 s), hidden for ticks 3-8 (30 s), visible again for ticks 9-10 (10 s)
    run(clock, 10, (i) => i <= 2 || i > 8);
    expect(clock.pendingSec).toBe(20);
    expect(clock.stop(T0 + 50_000)).toEqual([{ bookId: "b", startedAt: T0 + 30_000, durationSec: 20 }]);
  });

  it("rounds the counted time to whole seconds for a session and for the final stretch", () => {
    const clock = new SessionClock("b", T0);
    clock.tick(T0 + 59_400, true);
    clock.tick(T0 + 60_100, true);
    expect(clock.pendingSec).toBe(0);
    clock.tick(T0 + 65_600, true);
    expect(clock.stop(T0 + 66_000)).toEqual([{ bookId: "b", startedAt: T0 + 60_000, durationSec: 6 }]);
  });
});

describe("reading time", () => {
  it.each([
    [0, "不到 1 分钟"],
    [59, "不到 1 分钟"],
    [60, "1 分钟"],
    [89, "1 分钟"],
    [90, "2 分钟"],
    [3599, "60 分钟"],
    [3600, "1 小时 0 分"],
    [3600 + 29 * 60 + 31, "1 小时 30 分"],
    [10 * 3600 + 5 * 60, "10 小时 5 分"],
    [Number.NaN, "不到 1 分钟"],
  ])("%s s reads %s", (sec, text) => {
    expect(formatReadingTime(sec)).toBe(text);
  });

  it("sums the book's stored sessions and the rounded time not yet stored", () => {
    const sessions = [
      { bookId: "a", startedAt: 0, durationSec: 60 },
      { bookId: "b", startedAt: 0, durationSec: 600 },
      { bookId: "a", startedAt: 0, durationSec: 61 },
    ];
    expect(totalReadingSec(sessions, "a", 9.6)).toBe(131);
    expect(totalReadingSec(sessions, "c")).toBe(0);
  });
});
