// The quick studio "一本书 → 小红书图文" in Chromium, through the loopback fake cloud: from the creator tools
// panel, a signed-in user breaks a book down, gets its quotes, a two-post series and a first image; a run
// closed while the cloud task is still going shows "继续拆解" for the book and, started again, finishes the
// same task without creating another.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { createFakeCloud } from "../sync/fakeCloud";
import { openPhoneShelf, shot, useServedPage } from "./harness";

const cloud = createFakeCloud();
// every chapter's breakdown holds its sentence as a verbatim quote
cloud.ai.writeChapter = (p, idx) => {
  const text = p.replace(/\s+/g, " ").trim();
  return { idx, title: `第 ${idx + 1} 段`, content: `## 本章论点\n这一段的论点。\n\n## 原句摘录\n- "${text}"` };
};
cloud.ai.model = (_path, body) => {
  const system = String(body.system ?? "");
  const user = String(body.user ?? "");
  if (system.includes("图书分类器")) return '{"category":"business"}';
  if (system.includes("选题策划")) return JSON.stringify([
    { angle: "反常识", title: "越努力越焦虑", concept: "复利", quote: "", method: "", forWhom: "职场新人" },
    { angle: "方法", title: "每天只做一件事", concept: "专注", quote: "", method: "先做最难的", forWhom: "拖延的人" },
  ]);
  const n = /第 (\d)\/2 条/.exec(user)?.[1] ?? "0";
  return JSON.stringify({ title: `系列第${n}篇标题`, body: `第${n}篇的正文。\n\n「真正的复利来自长期的坚持与耐心」`, tags: ["读书笔记", "成长"] });
};

const TEXT = [
  "第一章 复利\n真正的复利来自长期的坚持与耐心",
  "第二章 专注\n把一件事做到极致比同时做十件事更难",
  "第三章 选择\n选择比努力更重要这句话只说对了一半",
].join("\n\n");

describe("quick studio through the fake cloud", () => {
  const served = useServedPage({ routes: [cloud.handle] });
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    ({ context, page } = await openPhoneShelf(served, [{ name: "复利.txt", text: TEXT }]));
    await page.click('[data-testid="shelf-more"]');
    await page.click("text=本地书云同步");
    await page.fill('input[placeholder="邮箱 / 手机号"]', "quick@example.cn");
    await page.fill('input[placeholder="密码（至少 8 位）"]', "password-1");
    await page.click("text=登录 / 注册");
    await page.waitForSelector("text=退出登录");
    await page.click('.account-drawer .drawer-head [title="关闭"]');
  });
  afterAll(async () => {
    await context?.close();
  });

  const openStudio = async () => {
    await page.click('[data-testid="shelf-more"]');
    await page.click('[data-testid="open-creator-tools"]');
    await page.click('[data-testid="ct-flow-studio"]');
    await page.waitForSelector('[role="dialog"][aria-label="一本书生成小红书图文"]');
  };
  const taskPosts = () => cloud.requests.filter((r) => r.method === "POST" && r.path === "/api/ai/tasks").length;
  const storedTask = () => page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("qm.xhs.task.")).map((k) => localStorage.getItem(k)));

  it("closed during the breakdown, offers to continue and finishes the same cloud task", async () => {
    cloud.ai.taskStep = 0;
    await openStudio();
    expect(await page.textContent('[data-testid="xs-start"]')).toBe("开始生成");
    await page.click('[data-testid="xs-start"]');
    await page.waitForSelector('[data-testid="xs-live"]');
    await expect.poll(() => page.textContent('[data-testid="xs-progress"]'), { timeout: 20_000 }).toMatch(/^正在拆解第 1 \/ \d+ 章/);
    expect(await page.getAttribute('[aria-label="一本书生成小红书图文"] .xs-head .icon-btn', "title")).toBe("关闭面板（拆解在云端继续，回来可接着看）");
    await shot(page, "quick-studio-live");
    await page.click('[aria-label="一本书生成小红书图文"] .xs-head .icon-btn');
    expect(await page.locator(".xs-panel").count()).toBe(0);
    expect(await storedTask()).toHaveLength(1);
    expect(taskPosts()).toBe(1);

    cloud.ai.taskStep = 3;
    await openStudio();
    expect(await page.textContent('[data-testid="xs-start"]')).toBe("继续拆解");
    await page.click('[data-testid="xs-start"]');
    await page.waitForSelector('.xs-preview', { timeout: 30_000 });
    expect(taskPosts()).toBe(1);
    expect(await storedTask()).toEqual([]);
  });

  it("shows the quotes, the series with one copy per plan and a first image that downloads", async () => {
    expect(await page.locator(".xs-quotes li").count()).toBe(3);
    expect(await page.locator(".xs-quotes .xs-mark").first().textContent()).toBe("原句");
    expect(await page.locator('[data-testid="xs-topics"] button').count()).toBe(2);
    expect(await page.textContent(".xs-section h3 >> nth=1")).toBe("小红书文案（2 条系列 · 商业 · 经管）");
    expect(await page.textContent(".xs-copy h4")).toBe("系列第2篇标题");
    expect(await page.textContent(".xs-tags")).toBe("#读书笔记 #成长");
    expect(await page.locator(".xs-step.done").count()).toBe(4);
    expect(await page.locator('[data-testid="xs-start"]').count()).toBe(0);
    await page.locator('[data-testid="xs-topics"] button').first().click();
    expect(await page.textContent(".xs-copy h4")).toBe("系列第1篇标题");
    await page.click('[data-testid="xs-big"]');
    await shot(page, "quick-studio-done");
    const download = page.waitForEvent("download");
    await page.click("text=下载首图 PNG");
    expect((await download).suggestedFilename()).toMatch(/^quillmar-xhs-\d{4}-\d\d-\d\d\.png$/);
    await page.click("text=存入草稿箱");
    expect(await page.textContent('[data-testid="xs-progress"]')).toBe("已存入草稿箱（设置 → 发布草稿箱）");
    await page.click("text=继续精修（去编辑）");
    await page.waitForSelector('.exp-tabs [role="tab"][aria-selected="true"]');
    expect(await page.locator(".xs-panel").count()).toBe(0);
    expect(await page.textContent('.exp-tabs [role="tab"][aria-selected="true"]')).toBe("平台模板");
  });
});
