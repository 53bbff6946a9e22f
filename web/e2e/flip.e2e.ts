// The page-turn view in Chromium: keys, clicks, drags and the CSS curl over fake coloured pages, and the
// canvas pixel budget on a large screen.
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { launchBrowser, SWIFTSHADER_WEBGL, watchProblems, useServedPage } from "./harness";
import type { FlipPageApi, FlipPageState } from "./pages/flip/main";

declare const window: { flip: FlipPageApi };

async function open(page: Page, url: string, state: Partial<FlipPageState>, speed = 100) {
  await page.goto(url);
  await page.waitForFunction(() => document.title === "flip ready");
  await page.evaluate(([s, v]) => {
    window.flip.setFlipSpeed(v);
    window.flip.set(s);
  }, [state, speed] as const);
  await settled(page, (state.page ?? 0) + 1);
}

/** Waits until the view is at rest on the 1-based page `n`. */
async function settled(page: Page, n: number) {
  const atRest = (n: number) => document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle" && document.getElementById("page")?.textContent === String(n);
  await page.waitForFunction(atRest, n);
  // the page number changes in the same commit that hands the view its new page, before the view's effect
  // starts the turn: look again two frames later
  await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  await page.waitForFunction(atRest, n);
}

/** The colour at the middle of the front canvas's bottom edge region (below the page number). */
const frontPixel = (page: Page) =>
  page.evaluate(() => {
    const c = document.querySelector(".flip-front canvas") as HTMLCanvasElement;
    return [...c.getContext("2d")!.getImageData(Math.floor(c.width / 2), Math.floor(c.height * 0.9), 1, 1).data.slice(0, 3)];
  });
const colourOf = (page: Page, n: number) => page.evaluate((n) => [...window.flip.pageColour(n)], n);

async function stageBox(page: Page) {
  const box = await page.locator(".flip-stage").boundingBox();
  if (!box) throw new Error("no stage");
  return box;
}

/** Drags horizontally from `from` by `by` (fractions of the stage width) in slow steps, so it is no flick. */
async function drag(page: Page, from: number, by: number) {
  const box = await stageBox(page);
  const y = box.y + box.height / 2;
  const x0 = box.x + box.width * from;
  await page.mouse.move(x0, y);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) {
    await page.mouse.move(x0 + (box.width * by * i) / 10, y);
    await page.waitForTimeout(40);
  }
  await page.mouse.up();
}

describe("page-turn view in Chromium", () => {
  const served = useServedPage({ testPage: "flip" });
  let problems: string[];
  beforeAll(async () => {
    problems = watchProblems(served.session.page);
  });
  beforeEach(() => {
    problems.length = 0;
  });

  it("turns with the keys, paints the new page, and marks each turn", async () => {
    const { page } = served.session;
    await open(page, served.server.url, { mode: "slide" });
    expect(await frontPixel(page)).toEqual(await colourOf(page, 0));
    await page.keyboard.press("ArrowRight");
    await settled(page, 2);
    expect(await frontPixel(page)).toEqual(await colourOf(page, 1));
    await page.keyboard.press("PageDown");
    await settled(page, 3);
    await page.keyboard.press("ArrowLeft");
    await settled(page, 2);
    await page.keyboard.press("End");
    await settled(page, 12);
    expect(await frontPixel(page)).toEqual(await colourOf(page, 11));
    await page.keyboard.press("ArrowRight"); // nothing beyond the last page
    await page.waitForTimeout(100);
    await settled(page, 12);
    await page.keyboard.press("Home");
    await settled(page, 1);
    const marks = await page.evaluate(() => ["qm:turn:start", "qm:turn:end"].map((n) => performance.getEntriesByName(n).length));
    expect(marks).toEqual([3, 3]);
    expect(problems).toEqual([]);
  });

  it("goes back on a click at the left edge and forward on one at the right", async () => {
    const { page } = served.session;
    await open(page, served.server.url, { mode: "fade", page: 3 });
    const box = await stageBox(page);
    await page.mouse.click(box.x + box.width * 0.1, box.y + box.height / 2);
    await settled(page, 3);
    await page.mouse.click(box.x + box.width * 0.8, box.y + box.height / 2);
    await settled(page, 4);
    expect(await frontPixel(page)).toEqual(await colourOf(page, 3));
  });

  it("turns on a drag past the threshold and rests after a short one", async () => {
    const { page } = served.session;
    await open(page, served.server.url, { mode: "slide", page: 5 });
    await drag(page, 0.8, -0.4);
    await settled(page, 7);
    await drag(page, 0.8, -0.2);
    await page.waitForFunction(() => document.querySelector(".flip-root")?.getAttribute("data-phase") === "idle");
    await page.waitForTimeout(300);
    await settled(page, 7);
    expect(await page.evaluate(() => (document.querySelector(".flip-front") as HTMLElement).style.transform)).toBe(""); // at rest the page is in no 3D layer
    expect(await page.evaluate(() => window.flip.turns)).toEqual([6]);
  });

  it("turns one page for two quick wheel notches", async () => {
    const { page } = served.session;
    // the slowest turn (2 s), so that a busy machine spacing the notches past 280 ms still sends the second
    // one while the first turn runs
    await open(page, served.server.url, { mode: "slide", page: 1 }, 0);
    const box = await stageBox(page);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, 40);
    await page.mouse.wheel(0, 40);
    await settled(page, 3);
    await page.waitForTimeout(400);
    expect(await page.evaluate(() => window.flip.turns)).toEqual([1, 2]); // the first one is the host's move to page 2
  });

  it("re-sizes its canvases when the device pixel ratio changes", async () => {
    const { page } = served.session;
    await open(page, served.server.url, { mode: "slide", page: 0 });
    const widths = () => page.evaluate(() => [...document.querySelectorAll(".flip-root canvas")].map((c) => (c as HTMLCanvasElement).width));
    const cssWidth = (await stageBox(page)).width;
    expect(await widths()).toEqual([cssWidth, cssWidth, cssWidth]);
    // headless Chromium re-evaluates resolution queries along with a viewport change
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setDeviceMetricsOverride", { width: 1100, height: 800, deviceScaleFactor: 2, mobile: false });
    try {
      await page.waitForFunction(() => {
        const c = document.querySelector(".flip-front canvas") as HTMLCanvasElement;
        return c.width === Math.round(c.getBoundingClientRect().width * 2);
      });
      const w = Math.round((await stageBox(page)).width * 2);
      expect(await widths()).toEqual([w, w, w]);
      await settled(page, 1);
      expect(await frontPixel(page)).toEqual(await colourOf(page, 0));
    } finally {
      await cdp.send("Emulation.clearDeviceMetricsOverride");
      await cdp.detach();
    }
  });

  it("draws the curl with strips of the page during a turn", async () => {
    const { page } = served.session;
    await open(page, served.server.url, { mode: "curl", page: 2 }, 50);
    await page.keyboard.press("ArrowRight");
    const during = await page.waitForFunction(() => {
      const strips = [...document.querySelectorAll(".flip-front .sp-strip")];
      if (document.querySelector(".flip-root")?.getAttribute("data-phase") !== "flipping" || !strips.length) return null;
      // the colour at the bottom of each strip: the page being turned
      const colours = strips.map((s) => {
        const c = s.querySelector("canvas") as HTMLCanvasElement;
        return [...c.getContext("2d")!.getImageData(1, Math.floor(c.height * 0.9), 1, 1).data.slice(0, 3)].join();
      });
      return { count: strips.length, shades: document.querySelectorAll(".sp-strip .sp-strip-shade").length, colours: [...new Set(colours)] };
    });
    expect(await during.jsonValue()).toEqual({ count: 18, shades: 18, colours: [(await colourOf(page, 2)).join()] });
    await settled(page, 4);
    expect(await page.evaluate(() => document.querySelectorAll(".sp-strip").length)).toBe(0);
    expect(await frontPixel(page)).toEqual(await colourOf(page, 3));
    expect(problems).toEqual([]);
  });

  it.each([
    ["without WebGL", ["--disable-webgl"]],
    ["when the WebGL context is lost mid-drag", SWIFTSHADER_WEBGL],
  ])("draws the curl with strips %s", async (how, args) => {
    const browser = await launchBrowser({ args });
    try {
      const page = browser.page;
      const seen = watchProblems(page);
      await open(page, served.server.url, { mode: "curl", page: 2, gl: true }, 50);
      // the curl's renderer is made once the page is idle after the view shows its first page
      await page.evaluate(() => new Promise((ok) => requestIdleCallback(() => requestAnimationFrame(() => requestAnimationFrame(ok)))));
      const on = await page.evaluate(() => document.querySelector(".flip-gl")?.getAttribute("data-on"));
      expect(on).toBe(how === "without WebGL" ? "0" : "1");
      const box = await stageBox(page);
      const y = box.y + box.height / 2;
      await page.mouse.move(box.x + box.width * 0.8, y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * 0.7, y);
      if (on === "1") {
        await page.waitForFunction(() => getComputedStyle(document.querySelector(".flip-gl")!).visibility === "visible");
        expect(await page.evaluate(() => document.querySelectorAll(".sp-strip").length)).toBe(0);
        await page.evaluate(() => (document.querySelector(".flip-gl") as HTMLCanvasElement).getContext("webgl")!.getExtension("WEBGL_lose_context")!.loseContext());
        await page.waitForFunction(() => document.querySelector(".flip-gl")?.getAttribute("data-on") === "0");
      }
      await page.mouse.move(box.x + box.width * 0.6, y);
      await page.waitForFunction(() => document.querySelectorAll(".flip-front .sp-strip").length === 18);
      await page.mouse.move(box.x + box.width * 0.3, y, { steps: 4 });
      await page.mouse.up();
      await settled(page, 4);
      expect(seen.filter((m) => !/WebGL|GPU stall/i.test(m))).toEqual([]);
    } finally {
      await browser.close();
    }
  });

  it("keeps every canvas of a large stage on a dense 1920 × 1080 screen within 32 million pixels", async () => {
    const context = await served.session.browser.newContext({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 2 });
    try {
      const page = await context.newPage();
      await open(page, served.server.url, { mode: "slide", stage: { w: 1880 * 4, h: (1880 * 4) / 0.75 } });
      const sizes = await page.evaluate(() => [...document.querySelectorAll(".flip-root canvas")].map((c) => (c as HTMLCanvasElement).width * (c as HTMLCanvasElement).height));
      expect(sizes.length).toBe(3);
      for (const px of sizes) {
        expect(px).toBeLessThanOrEqual(32e6);
        expect(px).toBeGreaterThan(31e6);
      }
    } finally {
      await context.close();
    }
  });
});
