// The creator tools panel from the phone shelf's menu, in Chromium: it lists the shelf's books, its two
// flows and (behind the toggle) the single tools; a tool opens the export dialog on its tab for the chosen
// book, "批量拆书" the batch panel; the backdrop and Escape close it.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { openPhoneShelf, shot, useServedPage } from "./harness";

describe("creator tools panel", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    ({ context, page } = await openPhoneShelf(served, [
      { name: "原则.txt", text: "第一章\n\n正文。" },
      { name: "置身事内.txt", text: "第一章\n\n正文。" },
    ]));
  });
  afterAll(async () => {
    await context?.close();
  });

  const openPanel = async () => {
    await page.click('[data-testid="shelf-more"]');
    await page.click('[data-testid="open-creator-tools"]');
    await page.waitForSelector('[role="dialog"][aria-label="创作者工具"]');
  };
  const panelCount = () => page.locator('[aria-label="创作者工具"]').count();

  it("shows the books, the two flows and, behind the toggle, the five tools; the backdrop and Escape close it", async () => {
    await openPanel();
    expect((await page.locator(".ct-field option").allTextContents()).sort()).toEqual(["原则", "置身事内"]);
    expect(await page.locator('[data-testid="ct-flow-studio"] .ct-name').textContent()).toBe("一本书 → 小红书图文");
    expect(await page.locator('[data-testid="ct-flow-notes"] .ct-steps li').allTextContents()).toEqual(["1读划线", "2整理成稿", "3编辑合规", "4出图"]);
    expect(await page.locator(".ct-tool").count()).toBe(0);
    await page.click("text=更多单项工具（公众号 / 合规 / 卡片 / 长图 / 批量拆书）");
    expect(await page.locator(".ct-tool strong").allTextContents()).toEqual(["公众号排版", "合规自检", "金句卡片", "长图", "批量拆书"]);
    await shot(page, "creator-tools-panel");
    // on a phone the panel takes the whole width: the backdrop's own click
    await page.locator(".ct-mask").dispatchEvent("click");
    expect(await panelCount()).toBe(0);
    await openPanel();
    await page.keyboard.press("Escape");
    expect(await panelCount()).toBe(0);
  });

  it.each([
    { tool: "ct-flow-notes", more: false },
    { tool: "ct-tool-wechat", more: true },
  ])("$tool opens the export dialog on its platform tab for the chosen book", async ({ tool, more }) => {
    await openPanel();
    await page.selectOption(".ct-field select", { label: "置身事内" });
    if (more) await page.click(".ct-more");
    await page.click(`[data-testid="${tool}"]`);
    expect(await panelCount()).toBe(0);
    await page.waitForSelector('.exp-tabs [role="tab"][aria-selected="true"]');
    expect(await page.locator('.exp-tabs [role="tab"][aria-selected="true"]').textContent()).toBe("平台模板");
    expect(await page.textContent('[data-testid="exp-scope"]')).toBe("范围：仅《置身事内》");
    await shot(page, "creator-tools-export-" + tool);
    await page.click('.export-panel .panel-x');
    expect(await page.locator(".export-panel").count()).toBe(0);
  });

  it("批量拆书 opens the batch panel", async () => {
    await openPanel();
    await page.click(".ct-more");
    await page.click('[data-testid="ct-tool-batch"]');
    await page.waitForSelector(".batch-panel");
    expect(await panelCount()).toBe(0);
    await page.click(".batch-mask", { position: { x: 5, y: 5 } });
  });
});
