// The learning report and the cross-book comparison in Chromium: each opened from the top bar's toolbox over
// the shelf, shown with the library's records, and exported as a Markdown download.
import { afterAll, afterEach, describe, expect, it } from "vitest";
import type { BrowserContext, Download, Page } from "playwright-core";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chooseShelfFiles, openEmptyShelf, useServedPage } from "./harness";

const SHOTS = process.env.QM_SHOTS_DIR;
const shot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` });
};

const openTool = async (page: Page, testId: string) => {
  await page.click('[data-testid="nav-toolbox"]');
  await page.click(`[data-testid="${testId}"]`);
};

/** Clicks "导出 Markdown" and reads the file the page hands the browser. */
async function exportMarkdown(page: Page, dialog: string): Promise<{ name: string; text: string }> {
  const download = page.waitForEvent("download");
  await page.click(`${dialog} >> text=导出 Markdown`);
  const file: Download = await download;
  const path = await file.path();
  return { name: file.suggestedFilename(), text: readFileSync(path!, "utf8") };
}

describe("the learning report and the cross-book comparison in Chromium", () => {
  const served = useServedPage();
  const scratch = mkdtempSync(join(tmpdir(), "qm-reports-"));
  let context: BrowserContext;
  afterEach(async () => context?.close());
  afterAll(() => rmSync(scratch, { recursive: true, force: true }));

  it("opens the learning report from the toolbox, switches periods, opens the data tab and exports Markdown", async () => {
    let page: Page;
    let problems: string[];
    ({ context, page, problems } = await openEmptyShelf(served));
    await page.evaluate(() => {
      type Repo = { upsertBook(b: unknown): void; setProgress(p: unknown): void; addReadingSession(s: unknown): void; addMark(m: unknown): void; upsertCard(c: unknown): void };
      const repo = (window as unknown as { __qmTest: { repo: Repo } }).__qmTest.repo;
      const now = Date.now();
      const day = 86_400_000;
      repo.upsertBook({ id: "b1", title: "边城", author: "沈从文", format: "txt", size: 1, pageCount: 300, cover: null, addedAt: 1, lastReadAt: now - 10 * day, sourceRef: "b1" });
      repo.upsertBook({ id: "b2", title: "呐喊", author: "鲁迅", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 2, lastReadAt: null, sourceRef: "b2" });
      repo.setProgress({ bookId: "b1", page: 150, ratio: 0.5, updatedAt: 1 });
      repo.addReadingSession({ bookId: "b1", startedAt: now - 60_000, durationSec: 1800 });
      for (let i = 0; i < 2; i++)
        repo.addMark({ id: "m" + i, bookId: "b1", blockIdx: i, start: 0, end: 4, text: "渡口的白塔", color: "yellow", note: i ? "想起了家乡" : "", createdAt: now - 1000 + i });
      repo.upsertCard({
        id: "c1", bookId: "b1", kind: "qa", front: "什么是渡口？", back: "渡船停靠处", tags: [], origin: "ai", createdAt: 1, updatedAt: 1,
        dueAt: now - 1, intervalDays: 0, ease: 2.3, reps: 1, lapses: 2,
      });
    });
    await openTool(page, "toolbox-report");
    const dialog = '[data-testid="learning-report"]';
    await page.waitForSelector(dialog);
    expect(await page.textContent(`${dialog} .st-stats`)).toBe("本期 30 分钟 · 活跃 1 天 · 划线 2 条 · 卡片正确率 33%");
    expect(await page.locator(`${dialog} .st-chip`).allTextContents()).toEqual(["渡口的白塔 ×2"]);
    expect(await page.locator(`${dialog} .st-sec-title`).allTextContents()).toEqual(["学习时长", "阅读进度", "笔记统计", "知识掌握度", "学习建议"]);
    expect(await page.locator(`${dialog} .st-bar-fill`).getAttribute("style")).toContain("width: 50%");
    const suggestions = await page.locator(`${dialog} ol.st-list li`).allTextContents();
    expect(suggestions.slice(0, 3)).toEqual([
      "重点复习「渡口」——已复习 3 次，正确率仅 33%",
      "有 1 张卡片到期，建议今天先清到期卡（间隔重复的关键是按时复习）",
      "《边城》进度 50%，已 10 天没读（还剩约 150 页） —— 建议先把它读完再开新书",
    ]);
    await shot(page, "learning-report");

    await page.click(`${dialog} >> text=本月`);
    expect(await page.textContent(`${dialog} .st-title h2`)).toMatch(/^学习报告（\d{4} 年 \d{1,2} 月）$/);
    await page.click(`${dialog} >> text=数据说明 0`);
    expect(await page.textContent(`${dialog} .st-body`)).toContain("本期数据完整");
    await shot(page, "learning-report-data");

    const md = await exportMarkdown(page, dialog);
    expect(md.name).toMatch(/^学习报告-\d{4} 年 \d{1,2} 月\.md$/);
    expect(md.text).toContain("## 阅读进度\n\n- 《边城》：50%（第 150/300 页） · 10 天前读过\n");
    expect(await page.textContent(`${dialog} .st-toast`)).toBe("已导出：" + md.name);

    await page.keyboard.press("Escape");
    await page.waitForSelector(dialog, { state: "detached" });
    expect(problems).toEqual([]);
  });

  it("opens the comparison from the toolbox, reads two imported books, shows the mention and exports Markdown", async () => {
    let page: Page;
    let problems: string[];
    ({ context, page, problems } = await openEmptyShelf(served));
    const a = join(scratch, "经济学原理.txt");
    const b = join(scratch, "思考的方法.txt");
    const body = "机会成本是指为了得到某种东西而放弃的其他东西的最大价值。机会成本无处不在。我们每天都在面对机会成本。";
    writeFileSync(a, "第一章 选择\n\n" + body.repeat(3) + "\n\n第二章 稀缺\n\n稀缺性是经济学的起点。稀缺性让人权衡。稀缺性决定了选择。\n");
    writeFileSync(b, "第一章 读书\n\n读过《经济学原理》的人都知道机会成本。机会成本是指做出一个选择时放弃的最好替代方案的价值。机会成本很重要。\n\n第二章 习惯\n\n习惯是重复的行为。习惯让人省力。\n");
    await chooseShelfFiles(page, [a, b]);
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="shelf-book"]').length === 2);

    await openTool(page, "toolbox-cross");
    const dialog = '[data-testid="cross-book"]';
    await page.waitForSelector(dialog);
    expect(await page.locator(`${dialog} .st-pick.on`).count()).toBe(2);
    expect(await page.textContent(`${dialog} .st-stats`)).toBe("书架共 2 本，已选 2 本");
    await shot(page, "cross-book-picks");
    await page.click(`${dialog} >> text=开始关联`);
    await page.waitForSelector(`${dialog} .st-tabs`);
    const tabs = await page.locator(`${dialog} .st-tabs .seg-btn`).allTextContents();
    expect(tabs[2]).toBe("书间提及 1");
    expect(await page.locator(`${dialog} .cb-card`).count()).toBeGreaterThan(0);
    await shot(page, "cross-book-concepts");
    await page.click(`${dialog} >> text=书间提及 1`);
    expect(await page.textContent(`${dialog} .cb-citation`)).toContain("《思考的方法》提到了《经济学原理》");
    await shot(page, "cross-book-citations");

    const md = await exportMarkdown(page, dialog);
    expect(md.name).toBe("跨书知识关联.md");
    expect(md.text).toMatch(/^# 跨书知识关联\n\n> 涉及 2 本书 · /);
    expect(md.text).toContain("- 《思考的方法》提到了《经济学原理》\n  > ");
    await page.keyboard.press("Escape");
    await page.waitForSelector(dialog, { state: "detached" });
    expect(problems).toEqual([]);
  });
});
