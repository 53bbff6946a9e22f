// The reader on a phone-sized touch screen in Chromium: the bars come with a tap, a swipe turns the page,
// and a long press selects a word under the loupe. Touches go in through CDP, as real touch pointers.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, CDPSession, Page } from "playwright-core";
import { useServedPage, watchProblems } from "./harness";
import { makeNovel } from "./pages/formats/novel";

type ProbeWindow = Window & { __qmTest?: { reader?: { page: number; layoutComplete: boolean } } };
const IPHONE_UA = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1";

describe("the reader on a phone", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let cdp: CDPSession;
  let problems: string[];

  beforeEach(async () => {
    context = await served.session.browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, userAgent: IPHONE_UA });
    await context.addInitScript(() => localStorage.setItem("qm.flip.speed.v2", "100"));
    page = await context.newPage();
    problems = watchProblems(page);
    cdp = await context.newCDPSession(page);
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="shelf-empty"]');
    await page.evaluate((text) => {
      const dt = new DataTransfer();
      dt.items.add(new File(["x"], "x.txt"));
      document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: dt, bubbles: true }));
      const drop = new DataTransfer();
      drop.items.add(new File([text], "长夜.txt", { type: "text/plain" }));
      setTimeout(() => document.querySelector(".drop-overlay")!.dispatchEvent(new DragEvent("drop", { dataTransfer: drop, bubbles: true, cancelable: true })), 50);
    }, makeNovel(20_000, 6));
    await page.waitForSelector('[data-testid="shelf-book"]');
    await page.evaluate(() => (document.querySelector('[data-testid="shelf-book"]') as HTMLElement).click());
    await page.waitForSelector(".flip-front canvas");
    await page.waitForSelector('.flip-root[data-phase="idle"]');
    await expect.poll(() => page.evaluate(() => (window as ProbeWindow).__qmTest?.reader?.layoutComplete), { timeout: 20_000 }).toBe(true);
  });
  afterEach(async () => {
    await context?.close();
  });

  const shown = () => page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.page);
  const touch = (type: "touchStart" | "touchMove" | "touchEnd", x = 0, y = 0) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });

  it("hides the bars until a tap; a left swipe turns the page", async () => {
    expect(await page.locator(".rd-chrome-top.on").count()).toBe(0);
    expect(await page.locator(".rd-top").isVisible()).toBe(false);
    await touch("touchStart", 195, 420);
    await touch("touchEnd");
    await page.waitForSelector(".rd-chrome-top.on");
    await page.waitForSelector(".rd-chrome-bottom.on");
    // the pop-ups: a larger font from the type pop-up
    await page.click('[aria-label="字号与行距"]');
    await page.click('[aria-label="增大字号"]');
    await expect.poll(() => page.textContent(".rdc-value")).toBe("18");
    await touch("touchStart", 195, 300);
    await touch("touchEnd");
    await expect.poll(() => page.locator(".rd-chrome-top.on").count()).toBe(0);
    await page.waitForSelector('.flip-root[data-phase="idle"]');

    const before = await shown();
    await touch("touchStart", 320, 420);
    for (const x of [280, 230, 180, 130]) await touch("touchMove", x, 424);
    await touch("touchEnd");
    await expect.poll(shown, { timeout: 5000 }).toBe(before + 1);
    expect(problems).toEqual([]);
  });

  it("the chrome's notes cell opens the marks panel over the whole screen", async () => {
    await touch("touchStart", 195, 420);
    await touch("touchEnd");
    await page.waitForSelector(".rd-chrome-bottom.on");
    await page.click('[aria-label="笔记与划线"]');
    await page.waitForSelector(".mk-panel");
    expect(await page.locator(".rd-chrome-bottom.on").count()).toBe(0);
    const box = (await page.locator(".mk-panel").boundingBox())!;
    expect([box.x, box.y, box.width, box.height]).toEqual([0, 0, 390, 844]);
    expect(await page.textContent(".mk-panel .mk-summary")).toMatch(/^累计阅读 /);
    await page.click(".mk-close");
    await expect.poll(() => page.locator(".mk-panel").count()).toBe(0);
    expect(problems).toEqual([]);
  });

  it("a long press selects a word under the loupe and shows the selection toolbar", async () => {
    const box = (await page.locator(".flip-front canvas").boundingBox())!;
    const x = box.x + box.width / 2;
    const y = box.y + box.height * 0.35;
    await touch("touchStart", x, y);
    await expect.poll(() => page.$eval(".rd-loupe", (e) => (e as HTMLElement).style.opacity), { timeout: 5000 }).toBe("1");
    await page.waitForSelector(".sel-toolbar");
    await touch("touchMove", x + 40, y);
    await touch("touchEnd");
    await expect.poll(() => page.$eval(".rd-loupe", (e) => (e as HTMLElement).style.opacity)).toBe("0");
    expect(await page.locator(".sel-toolbar").count()).toBe(1);
    // a tap drops the selection
    await touch("touchStart", x, box.y + box.height * 0.8);
    await touch("touchEnd");
    await expect.poll(() => page.locator(".sel-toolbar").count()).toBe(0);
    expect(problems).toEqual([]);
  });
});
