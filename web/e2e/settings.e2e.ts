// The settings page in Chromium: opened from the top bar and from the phone tab "我的", a walk to a sub-page
// and back, and its own palette, which alone follows the system's dark scheme.
import { describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { shot, useServedPage, watchProblems } from "./harness";

const DRAFTS = (now: number) => {
  const d = new Date(now);
  const today = new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  const draft = (id: string, title: string, scheduledAt: number, status = scheduledAt ? "scheduled" : "draft") => ({
    id, title, text: "今天读到一句话，想了很久。把它写下来，也写下我为什么被它打动。", platform: "xiaohongshu", status, scheduledAt, createdAt: now, updatedAt: now,
  });
  return [draft("d1", "《论语》里的学习观", today - 86_400_000), draft("d2", "读《人类简史》", today + 3 * 86_400_000), draft("d3", "随手记", 0), draft("d4", "已发的一条", 0, "posted")];
};

async function openShelf(served: ReturnType<typeof useServedPage>, opts: { phone?: boolean; dark?: boolean } = {}) {
  const context: BrowserContext = await served.session.browser.newContext({
    viewport: opts.phone ? { width: 400, height: 800 } : { width: 1200, height: 800 },
    hasTouch: opts.phone,
    isMobile: opts.phone,
    colorScheme: opts.dark ? "dark" : "light",
  });
  await context.addInitScript(`localStorage.setItem("qm.drafts", ${JSON.stringify(JSON.stringify(DRAFTS(Date.now())))})`);
  const page = await context.newPage();
  const problems = watchProblems(page);
  await page.goto(served.server.url);
  await page.waitForSelector('[data-testid="shelf-empty"]');
  return { context, page, problems };
}

const colours = (page: Page) =>
  page.evaluate(() => ({
    page: getComputedStyle(document.querySelector(".set-page")!).backgroundColor,
    card: getComputedStyle(document.querySelector(".set-group")!).backgroundColor,
    ink: getComputedStyle(document.querySelector(".set-page")!).color,
    body: getComputedStyle(document.body).backgroundColor,
    topbar: getComputedStyle(document.querySelector(".topnav, .app-shell")!).backgroundColor,
  }));

const title = (page: Page) => page.locator(".set-title").innerText();

describe("settings page", () => {
  const served = useServedPage();

  it.each([
    ["light", false, { page: "rgb(242, 242, 247)", card: "rgb(255, 255, 255)", ink: "rgb(28, 28, 30)" }],
    ["dark", true, { page: "rgb(0, 0, 0)", card: "rgb(28, 28, 30)", ink: "rgb(242, 242, 247)" }],
  ])("opens from the top bar in the %s scheme, walks to a sub-page and back, and Escape closes it", async (name, dark, want) => {
    const { context, page, problems } = await openShelf(served, { dark });
    try {
      const shellBefore = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      await page.click('[data-testid="nav-settings"]');
      await page.waitForSelector('[data-testid="settings-account-card"]');
      expect(await page.locator('[data-testid="settings-drafts"] .set-row-value').innerText()).toBe("1 条待发");
      const looks = await colours(page);
      expect({ page: looks.page, card: looks.card, ink: looks.ink }).toEqual(want);
      // the rest of the shell keeps its colours
      expect(looks.body).toBe(shellBefore);
      expect(looks.body).toBe("rgb(235, 235, 230)");
      await shot(page, `settings-root-${name}`);

      await page.click('[data-testid="settings-more"]');
      await page.waitForSelector(".set-pill");
      await page.locator(".set-swatch").nth(2).click();
      expect(await page.locator(".set-swatch.on").first().getAttribute("aria-label")).toBe("豆沙绿");
      await shot(page, `settings-more-${name}`);

      await page.click('[data-testid="settings-drafts"]');
      await page.waitForSelector('[data-testid="drafts-box"]');
      expect(await title(page)).toBe("发布草稿箱");
      expect(await page.locator('[data-group="overdue"] [data-testid="dr-row"]').count()).toBe(1);
      await shot(page, `settings-drafts-${name}`);
      await page.locator('[data-group="overdue"] [data-testid="dr-row"]').getByText("标记已发").click();
      await page.getByText("去录入数据 →").click();
      await page.waitForSelector('[data-testid="mx-form"]');
      expect(await title(page)).toBe("数据复盘");
      expect(await page.getByPlaceholder("标题（如书名）").inputValue()).toBe("《论语》里的学习观");
      await page.getByLabel("阅读").fill("1200");
      await page.getByLabel("点赞").fill("88");
      await page.getByText("保存", { exact: true }).click();
      await page.waitForSelector('[data-testid="mx-entry"]');
      // an hour without entries is a thin stub; the 24 bars fit their card
      const bars = await page.evaluate(() => {
        const chart = document.querySelector('[data-testid="mx-hours"]')!;
        const zero = chart.querySelector(".mx-bar.zero")!.getBoundingClientRect();
        return { zero: zero.height, chart: chart.getBoundingClientRect().right, card: chart.closest(".mx-section")!.getBoundingClientRect().right };
      });
      expect(bars.zero).toBeLessThanOrEqual(3);
      expect(bars.chart).toBeLessThanOrEqual(bars.card);
      await shot(page, `settings-metrics-${name}`);

      await page.click('button[aria-label="返回"]');
      await page.waitForSelector('[data-testid="settings-account-card"]');
      expect(await page.locator('[data-testid="settings-metrics"] .set-row-value').innerText()).toBe("1 篇");
      await page.click('[data-testid="settings-about"]');
      expect(await title(page)).toBe("关于 Quillmar");
      await page.click('[data-testid="settings-storage"]');
      await page.waitForFunction(() => !document.querySelector('[data-testid="settings-usage"]')?.textContent?.includes("正在读取"));
      expect(await page.getByText("可清理 0 项（已删除书籍的残留）").count()).toBe(1);
      await shot(page, `settings-storage-${name}`);
      await page.keyboard.press("Escape");
      expect(await title(page)).toBe("");
      await page.keyboard.press("Escape");
      await page.waitForSelector(".set-page", { state: "detached" });
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it("is the phone's 我的 tab, under a tab bar that stays in reach", async () => {
    const { context, page, problems } = await openShelf(served, { phone: true });
    try {
      await page.click('[data-testid="m-tab-account"]');
      await page.waitForSelector('[data-testid="settings-account-card"]');
      expect(await page.getAttribute('[data-testid="m-tab-account"]', "aria-current")).toBe("page");
      // the tab bar lies over the page, and the page's end scrolls clear of it
      const tab = (await page.locator('[data-testid="m-tab-plaza"]').boundingBox())!;
      const onTop = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest("[data-testid]")?.getAttribute("data-testid"), [tab.x + tab.width / 2, tab.y + tab.height / 2]);
      expect(onTop).toBe("m-tab-plaza");
      await page.locator(".set-body").evaluate((el) => el.scrollTo(0, el.scrollHeight));
      const about = (await page.locator('[data-testid="settings-about"]').boundingBox())!;
      expect(about.y + about.height).toBeLessThanOrEqual(tab.y);
      await shot(page, "settings-phone");

      await page.click('[data-testid="settings-account-card"]');
      expect(await title(page)).toBe("AI 与账号");
      await page.click('button[aria-label="返回"]');
      await page.waitForSelector('[data-testid="settings-account-card"]');
      await page.click('[data-testid="m-tab-plaza"]');
      await page.waitForSelector(".set-page", { state: "detached" });
      await page.waitForSelector('.app-shell[data-view="plaza"]');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
