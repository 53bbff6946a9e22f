import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setPlatform, platform } from "../../formats";
import { installFakePlatform, type FakePlatform, type RecordingCanvas } from "../../formats/testkit/fakes";
import { READER_SETTINGS_DEFAULTS } from "../../store/records";
import { warmReader } from "./warmUp";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

describe("the reader's warm-up on the shelf", () => {
  it("paints a page of the sample with the reader's font and size, and leaves no layout running", async () => {
    const canvases: RecordingCanvas[] = [];
    const base = platform();
    setPlatform({ ...base, createCanvas: (w, h) => (canvases.push(base.createCanvas(w, h) as unknown as RecordingCanvas), canvases.at(-1) as never) });
    const settings = { ...READER_SETTINGS_DEFAULTS, fontFamily: "Noto Serif CJK SC, serif", fontSize: 21 };
    await warmReader(settings);
    const text = canvases.flatMap((c) => c.calls).filter((c) => c.op === "fillText");
    expect(text.some((c) => /常|章|“/.test(String(c.args[0])) && c.font.includes("21px") && c.font.includes("Noto Serif CJK SC"))).toBe(true);
    fake.flush({ max: 1000 });
    expect(fake.pendingTimers()).toBe(0);
  });

  it("stops looking up the bars' faces when the document goes away between two of them", async () => {
    const g = globalThis as { document?: unknown };
    let made = 0;
    const element = () => ({ setAttribute() {}, style: {}, remove() {}, offsetWidth: 0 });
    g.document = {
      body: { appendChild() {} },
      createElement: () => {
        if (++made === 1) delete g.document; // torn down before the next face's task
        return element();
      },
    };
    try {
      await expect(warmReader({ ...READER_SETTINGS_DEFAULTS })).resolves.toBeUndefined();
      expect(made).toBe(1);
    } finally {
      delete g.document;
    }
  });

  it("settles quietly when no canvas can be made", async () => {
    setPlatform({ ...platform(), createCanvas: () => null });
    await expect(warmReader({ ...READER_SETTINGS_DEFAULTS })).resolves.toBeUndefined();
  });
});
