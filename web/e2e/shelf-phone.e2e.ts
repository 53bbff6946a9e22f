import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { openPhoneShelf, useServedPage } from "./harness";

// The phone layout (≤ 820 px) with touch: long press for the card menu, the "more" menu.
describe("bookshelf on a phone", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    ({ context, page } = await openPhoneShelf(served, [{ name: "长按的书.txt", text: "正文" }]));
  });
  afterAll(async () => {
    await context?.close();
  });

  async function touch(type: "touchstart" | "touchmove" | "touchend") {
    await page.evaluate((t) => {
      const card = document.querySelector('[data-testid="shelf-book"]')!;
      const r = card.getBoundingClientRect();
      const point = new Touch({ identifier: 1, target: card, clientX: r.left + 20, clientY: r.top + 20 });
      card.dispatchEvent(new TouchEvent(t, { bubbles: true, cancelable: true, touches: t === "touchend" ? [] : [point], changedTouches: [point] }));
    }, type);
  }

  it("a touch held 450 ms opens the sheet, and the click that follows does not open the book", async () => {
    await touch("touchstart");
    await page.waitForTimeout(550);
    await touch("touchend");
    await page.waitForSelector(".ctx-menu.sheet");
    const before = await page.evaluate(() => document.querySelectorAll(".book-fly").length);
    await page.evaluate(() => (document.querySelector('[data-testid="shelf-book"]') as HTMLElement).click());
    expect(await page.evaluate(() => document.querySelectorAll(".book-fly").length)).toBe(before);
    await page.click(".library", { position: { x: 5, y: 5 } });
    expect(await page.locator(".ctx-menu").count()).toBe(0);
  });

  it("a touch that moves first opens nothing", async () => {
    await touch("touchstart");
    await touch("touchmove");
    await page.waitForTimeout(550);
    expect(await page.locator(".ctx-menu").count()).toBe(0);
  });

  it("the more menu offers search, and the search row filters the shelf", async () => {
    await page.click('[data-testid="shelf-more"]');
    expect(await page.locator('[data-testid="shelf-more-menu"] button').allTextContents()).toEqual([
      "搜索书名",
      "导入本地书",
      "批量拆书",
      "创作者工具",
      "本地书云同步",
    ]);
    await page.click("text=搜索书名");
    await page.fill('[data-testid="shelf-search"]', "不存在");
    await page.waitForSelector('[data-testid="shelf-empty"]');
    expect(await page.textContent('[data-testid="shelf-empty"]')).toContain("没有匹配「不存在」的书");
    await page.click('[aria-label="关闭搜索"]');
    await page.waitForSelector('[data-testid="shelf-book"]');
  });
});
