// The creator workspace in Chromium: the top bar opens it on the platform's work area, the side navigation
// switches views and platforms, Escape and "返回阅读" close it and the next opening shows the same place; an
// opening made while the reader is on screen shows once the shelf is back; on a phone the tab "创作" opens it
// with the navigation as one scrolling row.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { chooseShelfFiles, openEmptyShelf, openPhoneShelf, shot, useServedPage } from "./harness";

type ProbeWindow = Window & { __qmTest: { openCreatorWorkspace(o?: { bookId?: string }): void; repo: { listBooks(): { id: string }[] } } };

let dir = "";
let book = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-workspace-"));
  book = join(dir, "置身事内.txt");
  writeFileSync(book, `第一章 开端\n\n${"这一章讲的是开端。".repeat(60)}\n\n第二章 展开\n\n${"这一章讲的是展开。".repeat(60)}`);
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const WS = '[data-testid="creator-workspace"]';
const title = (page: Page) => page.locator(`${WS} .cw-title`).textContent();
const navButton = (page: Page, name: string) => page.locator(`${WS} .cw-nav`).getByRole("button", { name, exact: true });

describe("creator workspace", () => {
  const served = useServedPage();

  it("opens from the top bar on the platform's work area and keeps its place between openings", async () => {
    const { page, context, problems } = await openEmptyShelf(served);
    await page.click('[data-testid="nav-creator"]');
    await page.waitForSelector(WS);
    expect(await title(page)).toBe("小红书工作区");
    expect(await page.locator(`${WS} .cw-platform.on`).textContent()).toBe("小红书");
    expect(await page.locator(WS).evaluate((el) => [el.parentElement === document.body, getComputedStyle(el).zIndex])).toEqual([true, "9000"]);
    await shot(page, "creator-workspace-studio");

    await navButton(page, "知识库").click();
    expect(await title(page)).toBe("知识库");
    await page.waitForSelector(`${WS} [data-testid="asset-library"]`);
    await shot(page, "creator-workspace-assets");
    await navButton(page, "发布日历").click();
    expect(await title(page)).toBe("发布日历");
    expect(await page.locator(`${WS} .cw-batch`).count()).toBe(0);
    expect(await page.locator(`${WS} .cw-platform.on`).count()).toBe(0);
    await navButton(page, "抖音").click();
    expect(await title(page)).toBe("抖音工作区");
    expect(await page.locator(`${WS} .cw-batch`).count()).toBe(1);

    await navButton(page, "更多平台").click();
    expect(await page.locator(`${WS} .cw-platform`).allTextContents()).toEqual(["小红书", "抖音", "公众号", "知乎", "微博", "头条", "简书", "豆瓣"]);
    await navButton(page, "豆瓣").click();
    expect(await title(page)).toBe("豆瓣工作区");

    await page.keyboard.press("Escape");
    expect(await page.locator(WS).count()).toBe(0);
    expect(await page.locator(".app-shell").isVisible()).toBe(true);
    await page.click('[data-testid="nav-creator"]');
    expect(await title(page)).toBe("豆瓣工作区");
    await page.getByRole("button", { name: "返回阅读" }).click();
    expect(await page.locator(WS).count()).toBe(0);
    expect(problems).toEqual([]);
    await context.close();
  });

  it("opened for a book while the reader is shown, appears with that book when the shelf is back", async () => {
    const { page, context, problems } = await openEmptyShelf(served);
    await chooseShelfFiles(page, [book]);
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(".spread-root, .flip-root");
    await page.evaluate(() => {
      const t = (window as unknown as ProbeWindow).__qmTest;
      t.openCreatorWorkspace({ bookId: t.repo.listBooks()[0].id });
    });
    expect(await page.locator(WS).count()).toBe(0);
    await page.click(".rd-back");
    await page.waitForSelector(WS);
    expect(await title(page)).toBe("《置身事内》");
    expect(await page.locator(`${WS} .cw-sub`).textContent()).toBe("小红书");
    await shot(page, "creator-workspace-book");
    await navButton(page, "风格设置").click();
    const drawer = page.locator('[role="dialog"][aria-label="风格设置"]');
    await drawer.waitFor();
    // the drawer is the topmost element where it lies
    expect(await drawer.evaluate((el) => { const r = el.getBoundingClientRect(); return el.contains(document.elementFromPoint(r.x + r.width / 2, r.y + 40)); })).toBe(true);
    await shot(page, "creator-workspace-style");
    await page.keyboard.press("Escape");
    expect(await drawer.count()).toBe(0);
    expect(await page.locator(WS).count()).toBe(1);
    expect(problems).toEqual([]);
    await context.close();
  });

  it("in the reader, 拆解图书 shows the creator studio in the dock's full view, with its work views as sub-tabs", async () => {
    const { page, context } = await openEmptyShelf(served);
    await chooseShelfFiles(page, [book]);
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(".spread-root, .flip-root");
    await page.click(".ai-pill");
    await page.click(".ai-side-tab");
    await page.waitForSelector(".ai-full .ai-pane[data-tab=creator]:not([hidden])");
    expect(await page.textContent(".ai-head h2")).toBe("创作工作台");
    expect(await page.locator(".ai-subtab").allTextContents()).toEqual(["创作工作台", "发布日历", "资产库"]);
    await page.waitForSelector(".ai-pane[data-tab=creator] > :not(.ai-pane-note)", { timeout: 20_000 });
    await shot(page, "dock-creator-studio");
    await page.click('.ai-subtab[data-view="calendar"]');
    expect(await page.textContent(".ai-head h2")).toBe("发布日历");
    await shot(page, "dock-creator-calendar");
    await context.close();
  });

  it("on a phone opens from the tab bar with the navigation as one scrolling row", async () => {
    const { page, context } = await openPhoneShelf(served, [{ name: "原则.txt", text: "第一章\n\n正文。" }]);
    await page.click('[data-testid="m-tab-creator"]');
    await page.waitForSelector(WS);
    const nav = await page.locator(`${WS} .cw-nav`).boundingBox();
    expect(nav!.width).toBeGreaterThan(390);
    expect(nav!.height).toBeLessThan(80);
    expect(await page.locator(`${WS} .cw-brand`).isVisible()).toBe(false);
    await shot(page, "creator-workspace-phone");
    await context.close();
  });
});
