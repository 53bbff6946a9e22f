import { afterEach, describe, expect, it, vi } from "vitest";
import { flipDurationMs, parseFlipSpeed } from "./flipSpeed";

function memoryStorage(initial: Record<string, string> = {}, failing = false) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (k: string) => {
      if (failing) throw new Error("denied");
      return data.get(k) ?? null;
    },
    setItem: (k: string, v: string) => {
      if (failing) throw new Error("denied");
      data.set(k, v);
    },
    removeItem: (k: string) => void data.delete(k),
  };
}

async function loadWith(storage: ReturnType<typeof memoryStorage>) {
  vi.stubGlobal("localStorage", storage);
  vi.resetModules();
  return import("./flipSpeed");
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("flip speed", () => {
  it.each([
    [null, 50],
    ["abc", 50],
    ["Infinity", 50],
    ["", 0],
    ["150", 100],
    ["-3", 0],
    ["12.6", 13],
    ["70", 70],
  ])("stored %j reads as %i", (raw, speed) => {
    expect(parseFlipSpeed(raw)).toBe(speed);
  });

  it.each([
    [0, 2000],
    [50, 1100],
    [100, 200],
  ])("speed %i turns a page in %i ms", (speed, ms) => {
    expect(flipDurationMs(speed)).toBe(ms);
  });

  it("reads the stored value once at load, and a storage error as the default", async () => {
    expect((await loadWith(memoryStorage({ "qm.flip.speed.v2": "12.6" }))).getFlipSpeed()).toBe(13);
    const failing = await loadWith(memoryStorage({}, true));
    expect(failing.getFlipSpeed()).toBe(50);
    failing.setFlipSpeed(80); // the write fails, the value still applies
    expect(failing.getFlipSpeed()).toBe(80);
    expect(failing.flipDurationMs()).toBe(560);
  });

  it("stores and announces real changes only", async () => {
    const storage = memoryStorage();
    const m = await loadWith(storage);
    const heard = vi.fn();
    const stop = m.subscribe(heard);
    m.setFlipSpeed(72.4);
    m.setFlipSpeed(72);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(storage.data.get("qm.flip.speed.v2")).toBe("72");
    m.setFlipSpeed(Number.NaN);
    expect(m.getFlipSpeed()).toBe(50);
    m.setFlipSpeed(400);
    expect(storage.data.get("qm.flip.speed.v2")).toBe("100");
    stop();
    m.setFlipSpeed(1);
    expect(heard).toHaveBeenCalledTimes(3);
  });
});
