// The ask-the-book panel in Chromium, in a column as wide as the study dock: a question sent with Enter
// gets the book's own sentences with their citations, the jump back into the book, and a composer that
// grows with its text up to its limit; then the same panel as the reader's study dock shows it.
import { beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { chooseShelfFiles, openEmptyShelf, useServedPage, watchProblems } from "./harness";
import { makeNovel } from "./pages/formats/novel";
import type { QaHarness } from "./pages/qa/main";

declare const window: { qm: QaHarness };

const FULL = {
  text: "",
  truncated: false,
  chapters: [
    { title: "第一章 机会成本", level: 1, blockIdx: 2, text: "机会成本是你为了得到某样东西而放弃的最高价值。\n\n每一个选择都有代价，只是代价常常看不见。" },
    { title: "第二章 复利", level: 1, blockIdx: 30, text: "复利让小的优势随时间变大。\n\n例如每天读十页书，一年就是三千多页。" },
  ],
};

describe("ask-the-book panel in Chromium", () => {
  const served = useServedPage({ testPage: "qa" });
  let page: Page;
  let problems: string[];

  beforeAll(async () => {
    page = await served.session.browser.newPage({ viewport: { width: 900, height: 700 } });
    problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.evaluate((full) => window.qm.mount({ title: "经济学的思维方式", full }), FULL);
  });

  it("answers from the book with citations, and jumps back to the cited block", async () => {
    await page.getByText("问一句「书里怎么说的」").waitFor();
    const input = page.getByPlaceholder("问这本书…");
    await input.fill("机会成本是什么？");
    await input.press("Enter");
    await page.getByText("未启用外部模型，已用本地回答").waitFor();
    expect(await page.locator(".qa-text").textContent()).toContain("机会成本是你为了得到某样东西而放弃的最高价值。");
    expect(await page.locator(".qa-src").first().textContent()).toBe("《第一章 机会成本》#2 · 回原文");
    expect(await input.inputValue()).toBe("");
    expect(await page.evaluate(() => document.activeElement?.tagName)).toBe("TEXTAREA");
    await page.getByText("回原文").first().click();
    expect(await page.evaluate(() => window.qm.jumps)).toEqual([2]);
  });

  it("grows the composer with its text up to 96 pixels; Shift+Enter makes a new line", async () => {
    const input = page.getByPlaceholder("问这本书…");
    const one = (await input.boundingBox())!.height;
    await input.fill("第一行");
    for (let i = 0; i < 8; i++) await input.press("Shift+Enter");
    await input.type("最后一行");
    expect(await input.inputValue()).toMatch(/^第一行\n{8}最后一行$/);
    const grown = (await input.boundingBox())!.height;
    expect(grown).toBeGreaterThan(one);
    expect(grown).toBeLessThanOrEqual(96);
    await page.screenshot({ path: process.env.QM_QA_SHOT ?? "/tmp/qa-panel.png" });
    expect(problems).toEqual([]);
  });
});

describe("ask-the-book in the reader's study dock", () => {
  const served = useServedPage();
  let dir = "";

  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "qm-qa-"));
    writeFileSync(join(dir, "长夜.txt"), makeNovel(30_000, 6));
    return () => rmSync(dir, { recursive: true, force: true });
  });

  it("the 问书 tab answers from the open book and its citation leads back into it", async () => {
    const { context, page, problems } = await openEmptyShelf(served);
    try {
      await chooseShelfFiles(page, [join(dir, "长夜.txt")]);
      await page.click('[data-testid="shelf-book"]');
      await page.waitForSelector('.spread-root[data-phase="idle"]');
      await page.click(".ai-pill");
      await page.click(".ai-side-tab");
      await page.click('.ai-tab[data-tab="qa"]');
      await page.getByText("问一句「书里怎么说的」").waitFor();
      const input = page.getByPlaceholder("问这本书…");
      await input.fill("剑客在客栈里说了什么？");
      await input.press("Enter");
      await page.locator(".qa-meta").waitFor();
      expect(await page.locator(".qa-meta").textContent()).toMatch(/^本地检索式作答 · 引用 \d 处$/);
      expect(await page.locator(".qa-text").textContent()).toMatch(/剑客|客栈/);
      expect(await page.locator(".qa-src").first().textContent()).toMatch(/^《第\d章 .+》#\d+ · 回原文$/);
      if (process.env.QM_QA_SHOT) await page.screenshot({ path: process.env.QM_QA_SHOT.replace(/\.png$/, "-full.png") });
      await page.click(".ai-restore");
      await page.getByText("回原文").first().click();
      if (process.env.QM_QA_SHOT) await page.screenshot({ path: process.env.QM_QA_SHOT.replace(/\.png$/, "-side.png") });
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
