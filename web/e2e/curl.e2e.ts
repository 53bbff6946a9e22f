// The WebGL page curl in Chromium's software WebGL (SwiftShader): the shader's pixels against its
// TypeScript reference, the degradation on slow frames, a lost context and a browser without WebGL.
import { beforeAll, describe, expect, it } from "vitest";
import { SWIFTSHADER_WEBGL, useServedPage, watchProblems } from "./harness";
import type { CurlPageApi } from "./pages/curl/main";

declare const window: { curl: CurlPageApi };

describe("the WebGL page curl", () => {
  const served = useServedPage({ testPage: "curl", args: SWIFTSHADER_WEBGL });
  let problems: string[];
  beforeAll(async () => {
    const { page } = served.session;
    problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForFunction(() => document.title === "curl ready");
  });

  it("runs on a WebGL context", async () => {
    const renderer = await served.session.page.evaluate(() => window.curl.info());
    console.log(`WebGL renderer: ${renderer}`);
    expect(renderer).toBeTruthy();
  });

  it.each([0, 0.25, 0.5, 0.9, 1].flatMap((p) => [[p, 1] as const, [p, -1] as const]))("draws p = %s, direction %s as the reference does", async (p, dir) => {
    const r = await served.session.page.evaluate(([p, dir]) => window.curl.compare(p, dir), [p, dir] as const);
    expect(r.compared).toBeGreaterThan(35);
    expect(r.worst, r.at).toBeLessThanOrEqual(3);
  });

  it.each([
    ["32 draws 40 ms apart", 0, 32, [40]],
    ["31 draws 40 ms apart", 1, 31, [40]],
    ["200 draws alternating 40 and 10 ms", 1, 200, [40, 10]],
  ])("after %s the quality is %s", async (_, quality, n, interval) => {
    const r = await served.session.page.evaluate(([n, i]) => window.curl.degrade(n, i), [n, interval] as const);
    expect(r.quality).toBe(quality);
    expect(r.hilite).toBeCloseTo(quality ? r.full : r.degraded, 5);
  });

  it("reports a lost context and stays dead", async () => {
    expect(await served.session.page.evaluate(() => window.curl.lose())).toEqual({ lost: true, alive: false });
  });

  it("makes no renderer and warns of nothing without WebGL", async () => {
    expect(await served.session.page.evaluate(() => window.curl.withoutWebgl())).toEqual({ made: false, warnings: [] });
    expect(problems).toEqual([]);
  });
});
