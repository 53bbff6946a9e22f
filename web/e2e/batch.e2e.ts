import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { createFakeCloud } from "../sync/fakeCloud";
import { openPhoneShelf, useServedPage } from "./harness";

const cloud = createFakeCloud();
cloud.ai.taskStep = 100;

// The batch analysis panel, opened from the shelf's "批量拆书" on a phone.
describe("batch analysis from the shelf", () => {
  const served = useServedPage({ routes: [cloud.handle] });
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    const text = `第一章 开端\n\n${"这一章讲的是开端。".repeat(40)}\n\n第二章 展开\n\n${"这一章讲的是展开。".repeat(40)}`;
    ({ context, page } = await openPhoneShelf(served, [
      { name: "原则.txt", text },
      { name: "置身事内.md", text },
    ]));
  });
  afterAll(async () => {
    await context?.close();
  });

  it("lists the shelf's books to tick, and its backdrop closes it before a start", async () => {
    await page.click('[data-testid="shelf-more"]');
    await page.click("text=批量拆书");
    await page.waitForSelector(".batch-panel");
    expect(await page.textContent(".batch-hint")).toContain("选择要拆解的书（本次上限 2 本）。");
    expect((await page.locator(".batch-meta").allTextContents()).sort()).toEqual(["— · MD", "— · TXT"]);
    await page.click("text=全选");
    expect(await page.textContent(".batch-foot .btn.primary")).toBe("开始拆解（2 本）");
    if (process.env.QM_E2E_SHOTS) await page.screenshot({ path: `${process.env.QM_E2E_SHOTS}/batch-pick.png` });
    await page.click(".batch-mask", { position: { x: 5, y: 5 } });
    expect(await page.locator(".batch-panel").count()).toBe(0);
  });

  it("signed in, analyses the ticked books in the cloud and offers their Markdown", async () => {
    await page.click('[data-testid="shelf-more"]');
    await page.click("text=本地书云同步");
    await page.fill('input[placeholder="邮箱 / 手机号"]', "batch@example.cn");
    await page.fill('input[placeholder="密码（至少 8 位）"]', "password-1");
    await page.click("text=登录 / 注册");
    await page.waitForSelector("text=退出登录");
    await page.click('.account-drawer .drawer-head [title="关闭"]');
    await page.click('[data-testid="shelf-more"]');
    await page.click("text=批量拆书");
    await page.click("text=全选");
    await page.click("text=开始拆解（2 本）");
    await page.waitForSelector("text=拆解中…");
    await page.waitForSelector("text=已完成 2 / 2", { timeout: 30_000 });
    expect(await page.locator(".batch-status").allTextContents()).toEqual(["完成", "完成"]);
    expect(cloud.requests.filter((r) => r.method === "POST" && r.path === "/api/ai/tasks")).toHaveLength(2);
    if (process.env.QM_E2E_SHOTS) await page.screenshot({ path: `${process.env.QM_E2E_SHOTS}/batch-done.png` });
    const download = page.waitForEvent("download");
    await page.click("text=打包下载（2 本）");
    expect((await download).suggestedFilename()).toMatch(/^quillmar-batch-\d{4}-\d\d-\d\d\.zip$/);
    await page.click("text=关闭");
    expect(await page.locator(".batch-panel").count()).toBe(0);
  });
});
