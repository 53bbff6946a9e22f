// The export dialog's platform tab in Chromium: the draft editor's text is checked by the compliance card,
// whose one-click rewrite goes back into the editor, and the title lab fills the post title.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chooseShelfFiles, openEmptyShelf, shot, useServedPage } from "./harness";

const POST = "这本书必读\n读完想加微信聊聊，首家独创\n综上所述，不可否认，值得注意的是";

describe("platform tab in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served));
  });
  afterEach(async () => {
    await context?.close();
  });

  it("checks the books in scope before export with their blocks read from the stored file", async () => {
    const path = join(mkdtempSync(join(tmpdir(), "qm-check-")), "夜航船.txt");
    writeFileSync(path, "天下学问，惟夜航船中最难对付。\n\n• 读书要读原典，不可只看提要。\n\n• 做笔记要写自己的话，不抄原文。\n");
    await chooseShelfFiles(page, path);
    await page.waitForSelector('[data-testid="shelf-book"]');
    await page.click('[data-testid="nav-toolbox"]');
    await page.click('[data-testid="toolbox-export"]');
    await page.click('[data-testid="exp-check-run"]');
    const summary = page.locator('[data-testid="exp-check-summary"]');
    await summary.waitFor();
    expect(await summary.locator(".exp-check-counts span").allTextContents()).toEqual(["检查 1 本", "平均分 98", "必须处理 0", "建议 0", "可优化 2"]);
    await summary.locator("summary").click();
    expect(await summary.textContent()).toContain("有 2 个段落用符号模拟列表");
    expect(await page.textContent('[data-testid="exp-check-run"]')).toBe("重新检查");
    await page.screenshot({ path: join(tmpdir(), "qm-export-check.png") });
    expect(problems).toEqual([]);
  });

  it("checks the edited post, rewrites it in the editor, inserts the AI statement and takes a title from the lab", async () => {
    await page.click('[data-testid="nav-toolbox"]');
    await page.click('[data-testid="toolbox-export"]');
    await page.click('[role="tab"]:has-text("平台模板")');
    const card = page.locator('[data-testid="compliance-card"]');
    await card.waitFor();
    // the template of an empty scope holds nothing to flag
    await expect.poll(() => card.textContent()).toContain("未命中违规词，可发布（仍建议人工复读一遍）");

    await page.click('[data-testid="draft-editor"] button:has-text("编辑")');
    const editor = page.locator('[data-testid="draft-editor"] textarea');
    await editor.fill(POST);
    await expect.poll(() => card.textContent()).toContain("命中词 4 处 / 4 类");
    expect(await card.locator(".cmp-grade").textContent()).toMatch(/^D · \d+$/);
    await card.locator("button", { hasText: "查看高亮" }).click();
    expect(await card.locator("mark.cmp-sev-error").allTextContents()).toEqual(["加微信"]);
    await card.screenshot({ path: join(tmpdir(), "qm-compliance-card.png") });
    await page.locator('[data-testid="title-lab"] button', { hasText: "打开标题实验室（公式库 + 选题角度）" }).click();
    await shot(page, "platform-tab");
    await page.screenshot({ path: join(tmpdir(), "qm-platform-tab.png"), fullPage: false });

    await card.locator("button", { hasText: "一键改写 3 处（1 处需手动）" }).click();
    await expect.poll(() => editor.inputValue()).toBe("这本书值得一读\n读完想聊聊，较早独创\n综上所述，不可否认，值得注意的是");
    await card.locator("button", { hasText: "插入 AI 声明" }).click();
    await expect.poll(() => editor.inputValue()).toContain("\n\n本文由 AI 辅助整理，观点与取舍为个人判断。");
    await expect.poll(() => card.locator(".cmp-rule.cmp-pass", { hasText: "AI 声明" }).count()).toBe(1);

    await page.locator(".tl-angle", { hasText: "反方观点" }).click();
    expect(await page.inputValue('[data-testid="exp-post-title"]')).toBe("《这本书》有个观点，我觉得不完全对");
    await page.locator('[data-testid="title-lab"] .tl-candidate').first().scrollIntoViewIfNeeded();
    await shot(page, "platform-tab-title-lab");
    await page.screenshot({ path: join(tmpdir(), "qm-platform-tab-lab.png") });
    expect(problems).toEqual([]);
  });
});
