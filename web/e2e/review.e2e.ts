// The review-card panel in Chromium as wide as the study dock, and book-text chunking through the real
// module worker giving what the main thread gives.
import { beforeAll, describe, expect, it } from "vitest";
import { afterAll } from "vitest";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { chooseShelfFiles, openEmptyShelf, shot, useServedPage, watchProblems } from "./harness";
import { makeNovel } from "./pages/formats/novel";


describe("review cards", () => {
  const served = useServedPage({ testPage: "review" });
  let page: Page;
  let problems: string[];
  beforeAll(async () => {
    page = served.session.page;
    problems = watchProblems(page);
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.goto(served.server.url);
    await page.waitForSelector(".rc-grid");
  });

  it("lists the cards with their footers, the suspended one dimmed", async () => {
    expect(await page.locator(".rc-card").count()).toBe(4);
    expect(await page.locator(".rc-meta").allTextContents()).toEqual(["问答 · AI", "填空 · AI", "问答 · 手动 · 复习 4 次", "问答 · AI · 已暂停"]);
    expect(Number(await page.locator(".rc-card.suspended").evaluate((e) => getComputedStyle(e).opacity))).toBeLessThan(1);
    await page.getByText("什么是「极度透明」？").click();
    await page.getByText("把想法、错误和分歧都摆到桌面上，让最好的想法胜出。").waitFor();
    await shot(page, "review-all");
  });

  it("runs a review: the answer, the grade buttons, a failed card back at the end", async () => {
    await page.getByText("开始复习").click();
    await page.getByText("剩余 2 张 · 本轮已答 0 次").waitFor();
    await page.getByText("点击卡片查看答案").click();
    await shot(page, "review-run");
    expect(await page.locator(".rc-grade").allTextContents()).toEqual(["完全忘了", "很勉强", "想起来了", "容易", "太简单"]);
    await page.getByText("完全忘了").click();
    await page.getByText("剩余 2 张 · 本轮已答 1 次").waitFor();
    await page.getByText("想不起来（10 分钟后重来）").click();
    await page.getByText("剩余 2 张 · 本轮已答 2 次").waitFor();
    await page.getByText("统计").click();
    await page.locator(".rc-stat-grid").waitFor();
    await shot(page, "review-stats");
    await page.getByText("导出 ▾").click();
    await page.getByRole("menu").waitFor();
    await shot(page, "review-export");
    expect(problems).toEqual([]);
  });

  it("exports the long image and the JSON file as downloads; the JSON file imports back without adding a card", async () => {
    await page.getByText("全部 4").click();
    const exportAs = async (label: string) => {
      await page.getByText("导出 ▾").click();
      const download = page.waitForEvent("download");
      await page.getByRole("menuitem", { name: label }).click();
      return download;
    };
    const image = await exportAs("长图 PNG（带品牌水印）");
    expect(image.suggestedFilename()).toBe("《原则》复习卡片.png");
    const png = await image.path();
    const { readFileSync } = await import("node:fs");
    expect(readFileSync(png).subarray(1, 4).toString("latin1")).toBe("PNG");
    if (process.env.QM_SHOTS) await image.saveAs(join(process.env.QM_SHOTS, "review-long-image.png"));
    const json = await exportAs("JSON（含调度状态，可再导入）");
    expect(json.suggestedFilename()).toBe("原则-复习卡片.json");
    const file = JSON.parse(readFileSync(await json.path(), "utf8"));
    expect([file.format, file.count, file.cards.length]).toEqual(["quillmar-cards", 4, 4]);
    await page.getByText("导出 ▾").click();
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("menuitem", { name: "导入 JSON…" }).click();
    await (await chooser).setFiles(await json.path());
    await page.getByText("已导入 4 张（新增 0 张）").waitFor();
    expect(await page.locator(".rc-card").count()).toBe(4);
  });

  it("chunks a book's text in the module worker exactly as on the main thread", async () => {
    const chapters = [
      { title: "版权信息", level: 1, blockIdx: 0, text: "版权所有 侵权必究\nISBN 978-7-111-11111-1" },
      ...Array.from({ length: 5 }, (_, i) => ({ title: "第" + (i + 1) + "章", level: 1, blockIdx: i + 1, text: ("第" + i + "段正文。\n12\n").repeat(400) })),
    ];
    const r = await page.evaluate((book) => window.qmChunks(book), { text: "", truncated: false, chapters });
    expect(r.worker).toEqual(r.main);
    expect((r.main as unknown[]).length).toBeGreaterThan(1);
    // the worker was built as its own file and started
    const workers = page.workers().map((w) => w.url());
    expect(workers.some((u) => /chunkWorker/.test(u))).toBe(true);
  });
});

describe("review cards in the reader's dock", () => {
  const served = useServedPage();
  let dir = "";
  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "qm-cards-"));
    writeFileSync(join(dir, "长夜.txt"), makeNovel(20_000, 6));
  });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it("the dock's cards tab shows the panel; a hand-made card is kept in the library's store", async () => {
    const { context, page, problems } = await openEmptyShelf(served);
    try {
      await chooseShelfFiles(page, [join(dir, "长夜.txt")]);
      await page.click('[data-testid="shelf-book"]');
      await page.waitForSelector('.spread-root[data-phase="idle"]');
      await page.click(".ai-pill");
      await page.waitForSelector(".ai-dock .ai-shell");
      await page.click(".ai-side-tab");
      await page.click('.ai-tab[data-tab="cards"]');
      const pane = page.locator(".ai-pane[data-tab=cards]");
      await pane.locator(".rc-panel").waitFor();
      expect(await pane.getByText("还没有卡片。").count()).toBe(1);
      await pane.getByText("+ 手动加一张").click();
      const [front] = await pane.locator("textarea").all();
      await front.fill("长夜里谁在等船？");
      await pane.getByText("保存").click();
      await pane.getByText("问答 · 手动").waitFor();
      expect(await pane.getByText("全部 1").count()).toBe(1);
      await shot(page, "dock-full-cards");
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
