import { describe, expect, it } from "vitest";
import { isIosDevice, isMobileEnvironment } from "./environment";

describe("phone test", () => {
  it.each([
    [{}, false],
    [{ width: 800 }, false],
    [{ width: 800, touchPoints: 5 }, true],
    [{ touchPoints: 1, hoverNone: true }, true],
    [{ ua: "Mozilla/5.0 (Linux; Android 14)", width: 1280 }, false],
    [{ ua: "Mozilla/5.0 (Linux; Android 14) Mobile", touchPoints: 5 }, true],
    [{ ua: "HarmonyOS", hoverNone: true }, true],
    [{ ua: "X11; Linux x86_64", width: 1920, touchPoints: 0, hoverNone: false }, false],
  ])("%o → %s", (env, mobile) => {
    expect(isMobileEnvironment(env)).toBe(mobile);
  });

  it("recognises iOS, also an iPad that reports Macintosh", () => {
    expect(isIosDevice({ ua: "iPhone" })).toBe(true);
    expect(isIosDevice({ ua: "Macintosh", touchPoints: 5 })).toBe(true);
    expect(isIosDevice({ ua: "Macintosh", touchPoints: 1 })).toBe(false);
  });
});
