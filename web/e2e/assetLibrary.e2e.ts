// The creator's asset library in Chromium: saved articles with their badges and the viewer, the quote
// search across broken-down books, the booklist in the cache's order copied to the clipboard, and a cached
// analysis deleted while its articles stay.
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { shot, useServedPage, watchProblems } from "./harness";

describe("asset library", () => {
  const served = useServedPage({ testPage: "asset-library" });
  let page: Page;
  let problems: string[];
  beforeAll(async () => {
    page = served.session.page;
    problems = watchProblems(page);
    await served.session.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.server.url });
    await page.setViewportSize({ width: 1100, height: 900 });
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="asset-library"]');
  });

  it("lists the articles and shows one whole in the viewer", async () => {
    const cards = page.getByTestId("al-article");
    expect(await cards.count()).toBe(2);
    expect(await cards.first().locator(".al-badge").evaluate((el) => getComputedStyle(el).backgroundColor)).toBe("rgb(255, 36, 66)");
    expect(await cards.nth(1).locator(".al-article-title").innerText()).toBe("（无标题）");
    await shot(page, "asset-library");
    await cards.first().click();
    const viewer = page.getByTestId("al-viewer");
    expect(await viewer.locator(".al-body strong").innerText()).toBe("别人的课题");
    expect(await viewer.locator(".al-body li").count()).toBe(2);
    await shot(page, "asset-library-viewer");
    await page.keyboard.press("Escape");
    await viewer.waitFor({ state: "detached" });
    await cards.first().getByRole("button", { name: "继续编辑" }).click();
    expect(await page.locator("#seen").innerText()).toBe("edit:b1:xiaohongshu:0");
  });

  it("searches quotes across books and stitches a booklist in the cache's order", async () => {
    await page.getByRole("button", { name: /素材工具（跨书）/ }).click();
    await page.getByPlaceholder("跨书搜金句：输入关键词，如「习惯」「焦虑」").fill("习惯 焦虑");
    await page.getByText("命中 2 句").waitFor();
    expect(await page.locator(".al-hit-book").allInnerTexts()).toEqual(["《被讨厌的勇气》", "《原子习惯》"]);

    await page.getByRole("checkbox", { name: "选入书单：原子习惯" }).check();
    await page.getByRole("checkbox", { name: "选入书单：被讨厌的勇气" }).check();
    await page.getByPlaceholder("书单标题，如：焦虑自救书单").fill("不内耗书单");
    await page.getByRole("button", { name: "生成书单（已选 2 本）" }).click();
    const text = await page.getByTestId("al-booklist-text").inputValue();
    expect(text.indexOf("《被讨厌的勇气》")).toBeLessThan(text.indexOf("《原子习惯》"));
    await page.getByRole("button", { name: "复制书单" }).click();
    await page.getByRole("button", { name: "已复制" }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(text);
    await page.getByTestId("al-booklist").scrollIntoViewIfNeeded();
    await shot(page, "asset-library-booklist");
  });

  it("deletes a cached analysis at once and keeps its articles", async () => {
    const row = page.getByTestId("al-book").filter({ hasText: "原子习惯" });
    expect(await row.innerText()).toContain("超 30 天，建议重拆");
    await row.getByRole("button", { name: "删除缓存" }).click();
    expect(await page.getByTestId("al-book").count()).toBe(1);
    expect(await page.getByTestId("al-booklist").count()).toBe(0);
    expect(await page.getByTestId("al-article").count()).toBe(2);
    expect(problems).toEqual([]);
  });
});
