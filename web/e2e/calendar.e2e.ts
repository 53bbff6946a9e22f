// The publish calendar in Chromium on a fixed day (15 December 2026): the studio's copy is scheduled for today
// with one click, a post planned by hand on an earlier day shows as late, and a posted entry's numbers give
// the click-rate hint and the ranking; all of it is still there after a reload.
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { shot, useServedPage, watchProblems } from "./harness";

describe("publish calendar", () => {
  const served = useServedPage({ testPage: "calendar" });
  let page: Page;
  let problems: string[];
  const cell = (day: number) => page.locator(".pc-cell:not(.out)").nth(day - 1);
  beforeAll(async () => {
    page = served.session.page;
    problems = watchProblems(page);
    await page.setViewportSize({ width: 1000, height: 1100 });
    await page.clock.install({ time: new Date(2026, 11, 15, 10, 0) });
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="creator-calendar"]');
  });

  it("opens on the month with an empty log", async () => {
    expect(await page.locator(".pc-month").innerText()).toBe("2026 年 12 月");
    // December 2026 begins on a Tuesday: the grid starts on Monday 30 November
    expect(await page.locator(".pc-cell").first().innerText()).toContain("30");
    expect(await page.locator(".pc-cell.today").innerText()).toContain("15");
    await page.getByText("出稿后点「排期」自动进来。").waitFor();
  });

  it("schedules the current copy for today and a hand-planned post on an earlier day", async () => {
    await page.click('[data-testid="pc-quick-schedule"]');
    const dayBox = page.locator('[data-testid="pc-day"]');
    expect(await dayBox.locator("b").first().innerText()).toBe("2026-12-15");
    expect(await dayBox.innerText()).toContain("读完《长夜》我删掉了三个习惯");
    expect(await cell(15).getAttribute("class")).toContain("has");
    expect(await cell(15).getAttribute("title")).toBe("小红书 · 读完《长夜》我删掉了三个习惯");

    await cell(3).click();
    await dayBox.getByText("这天还没有安排").waitFor();
    await dayBox.getByRole("button", { name: "+ 排一条" }).click();
    const form = page.locator('[data-testid="pc-form"]');
    expect(await form.getByLabel("日期").inputValue()).toBe("2026-12-03");
    // the form starts from the current copy; a blank title cannot be planned
    const title = form.getByPlaceholder("标题（必填）");
    expect(await title.inputValue()).toBe("读完《长夜》我删掉了三个习惯");
    await title.fill("  ");
    expect(await form.getByRole("button", { name: "排期" }).isDisabled()).toBe(true);
    await form.getByLabel("平台").selectOption("zhihu");
    await title.fill("  焦虑的时候读哪三本书  ");
    await form.getByPlaceholder("书名（可选）").fill("");
    await form.getByPlaceholder("选题类型（如 金句共鸣）").fill("书单");
    await form.getByRole("button", { name: "排期" }).click();
    await form.waitFor({ state: "detached" });
    expect(await cell(3).getAttribute("class")).toContain("late");
    const planned = page.locator('[data-testid="pc-planned"] .pc-item');
    expect(await planned.allInnerTexts()).toEqual([
      expect.stringMatching(/^知乎\s*焦虑的时候读哪三本书\s*2026-12-03\s*已逾期\s*书单/),
      expect.stringMatching(/^小红书\s*读完《长夜》我删掉了三个习惯\s*2026-12-15\s*金句共鸣 · 《长夜》/),
    ]);
    expect(await page.locator(".pc-stat.hot b").innerText()).toBe("1");
    await shot(page, "calendar-planned");
  });

  it("marks a post as posted and reviews its numbers", async () => {
    await page.locator('[data-testid="pc-planned"] .pc-item', { hasText: "长夜" }).getByRole("button", { name: "标记已发" }).click();
    const post = page.locator('[data-testid="pc-posted"] .pc-post');
    await post.getByRole("button", { name: "填数据" }).click();
    const numbers: [string, string][] = [["曝光", "1000"], ["观看", "50"], ["时长s", "40"], ["赞", "10"], ["藏", "5"], ["评", "2"]];
    for (const [label, value] of numbers) await post.getByLabel(label, { exact: true }).fill(value);
    const review = post.locator('[data-testid="pc-review"]');
    expect(await review.getAttribute("data-focus")).toBe("ctr");
    expect(await review.locator("p").innerText()).toBe("点击率 5.0%（<8%）：先换封面和标题，正文别动");
    expect(await post.locator(".pc-rate").innerText()).toBe("互动率 34.0%");
    const rank = page.locator('[data-testid="pc-rank"]');
    expect(await rank.locator(".pc-best").first().innerText()).toMatch(/最出量的平台\s*小红书\s*1 篇 · 均互动 17/);
    expect(await cell(15).getAttribute("class")).toContain("all-posted");
    await shot(page, "calendar-posted");

    await page.reload();
    await page.waitForSelector('[data-testid="creator-calendar"]');
    expect(await page.locator('[data-testid="pc-posted"] [data-testid="pc-review"] p').innerText()).toBe("点击率 5.0%（<8%）：先换封面和标题，正文别动");
    expect(await page.locator('[data-testid="pc-planned"] .pc-item').count()).toBe(1);
    expect(problems).toEqual([]);
  });
});
