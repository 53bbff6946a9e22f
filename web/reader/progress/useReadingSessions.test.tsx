// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import { freshStore, live } from "./testkit";
import { useReadingSessions } from "./useReadingSessions";

vi.mock("../../store", (orig) => import("./testkit").then((k) => k.storeModule(orig)));

const T0 = 1_700_000_000_000;
const sessions = () => live.store!.repo.listReadingSessions().map((s) => [s.bookId, s.durationSec, s.startedAt - T0]);
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

beforeEach(async () => {
  await freshStore();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(T0);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

type Props = { bookId: string; ready: boolean; chromeOpen?: boolean };
function read(bookId = "b", ready = true) {
  return renderHook((p: Props) => useReadingSessions(p), { initialProps: { bookId, ready } as Props });
}

describe("useReadingSessions", () => {
  it("stores a minute at a time while ready and the rest when it stops, and shows the total", () => {
    live.store!.repo.addReadingSession({ bookId: "b", startedAt: 0, durationSec: 540 });
    live.store!.repo.addReadingSession({ bookId: "other", startedAt: 0, durationSec: 9999 });
    const view = read();
    expect(view.result.current.readingText).toBe("9 分钟");
    advance(130_000);
    expect(sessions().slice(2)).toEqual([
      ["b", 60, 0],
      ["b", 60, 60_000],
    ]);
    expect(view.result.current.readingText).toBe("11 分钟");
    advance(1000);
    view.rerender({ bookId: "b", ready: false });
    expect(sessions().slice(4)).toEqual([["b", 10, 121_000]]);
  });

  it("stores nothing for 3 s of reading, and brings the total up to date when the phone chrome toggles", () => {
    const view = read();
    advance(3000);
    view.unmount();
    expect(sessions()).toEqual([]);

    const again = read();
    advance(50_000);
    expect(again.result.current.readingSec).toBe(0);
    again.rerender({ bookId: "b", ready: true, chromeOpen: true });
    expect(again.result.current.readingSec).toBe(50);
  });

  it("counts nothing before the book is ready", () => {
    const view = read("b", false);
    advance(120_000);
    view.unmount();
    expect(sessions()).toEqual([]);
  });
});
