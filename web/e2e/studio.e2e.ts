// The creator studio in Chromium against the loopback cloud: a book broken down chapter by chapter into its
// material and topic pool, copies written by the model for 小红书 and 公众号, and a 公众号 copy exported as
// Markdown after the compliance pass.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { createFakeCloud } from "../sync/fakeCloud";
import { shot, useServedPage, watchProblems } from "./harness";
import type { StudioMount } from "./pages/studio/main";

declare const window: { qmStudio: { mount(o: StudioMount): Promise<void> } };

const cloud = createFakeCloud();
cloud.ai.taskStep = 1;
// the breakdown the service writes: the sections the material bank reads
cloud.ai.writeChapter = (paragraph, idx) => {
  const title = paragraph.split("\n")[0];
  return {
    idx,
    title,
    content: [
      `## 本章论点\n${title}：先做最小的实验，再决定方向。`,
      `## 关键概念\n- 最小可行产品${idx + 1}：用最少的投入验证一个假设`,
      `## 原句摘录\n- 「创业是一场关于学习的实验，第${idx + 1}个假设必须尽快验证。」`,
      `## 读者痛点\n- 计划写了三个月却没人用 → 先拿出能用的东西给人看`,
      `## 可操作\n- 验证假设：列出假设、设计实验、看数据`,
      `## 值得质疑\n- 数据真的能替代直觉吗？`,
    ].join("\n\n"),
  };
};
cloud.ai.model = (path, body) => {
  const system = String(body.system ?? "");
  if (system.includes("图书分类器")) return '{"category":"business"}';
  const platform = system.includes("公众号") ? "公众号" : "小红书";
  return JSON.stringify({
    title: `${platform}标题`,
    body: `我以前也以为计划越细越好。\n\n直到在书里看到一句话：\n\n「创业是一场关于学习的实验，第1个假设必须尽快验证。」\n\n这是${platform}的正文。你是不是也在某个深夜，对着写满计划的文档发呆？我以前也这样，后来我先做了一个最小的版本给朋友看，才知道哪里错了。`,
    tags: ["创业", "读书"],
    usedQuotes: ["创业是一场关于学习的实验，第1个假设必须尽快验证。"],
  });
};

const TEXT = ["开发：从愿景出发", "测量：创新核算", "学习：坚持或转型"].map((t) => `${t}\n${t}一章讲的是验证式学习。`.repeat(3)).join("\n\n");

describe("the creator studio", () => {
  const served = useServedPage({ testPage: "studio", routes: [(req, res) => cloud.handle(req, res)] });
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeAll(async () => {
    context = await served.session.browser.newContext({ viewport: { width: 1100, height: 1400 }, acceptDownloads: true });
    page = await context.newPage();
    problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForFunction(() => document.title === "studio ready");
    await page.evaluate((o) => window.qmStudio.mount(o), { title: "精益创业", text: TEXT, token: cloud.tokenFor("creator@example.cn") });
  });
  afterAll(async () => {
    await context?.close();
  });

  it("breaks the book down in the cloud, chapter by chapter, into material and a topic pool", async () => {
    await page.waitForSelector('[data-testid="cs-paper-empty"], [data-testid="cs-start"]');
    expect(await page.textContent('[data-testid="cs-start"]')).toBe("开始拆解");
    await page.click('[data-testid="cs-start"]');
    await page.waitForSelector('[data-testid="cs-live"]', { timeout: 20_000 });
    await shot(page, "studio-live");
    await page.waitForSelector('[data-testid="cs-pool"]', { timeout: 30_000 });
    expect(await page.textContent('[data-testid="cs-progress"]')).toBe("拆解完成 · 本地解析（3 章）");
    expect(await page.textContent('[data-testid="cs-start"]')).toBe("重新拆解");
    const task = cloud.requests.find((r) => r.method === "POST" && r.path === "/api/ai/tasks")!;
    expect(task.body).toMatchObject({ category: "business", maxChapters: 12 });
    expect(await page.locator(".cs-card").first().textContent()).toContain("最小可行产品1：用最少的投入验证一个假设");
    expect(await page.locator(".cs-topic").count()).toBeGreaterThan(0);
    expect(await page.textContent('[data-testid="cs-paper-empty"]')).toBe("稿纸勾选选题后点「生成文案」");
    await shot(page, "studio-pool");
  });

  it("opens a kind of material on a sheet whose edits are what it copies, and Escape closes it", async () => {
    await page.click('.cs-card:has-text("概念")');
    await page.waitForSelector(".cs-sheet");
    expect(await page.textContent(".cs-sheet-head b")).toBe("概念 3 条");
    await page.click(".cs-sheet .cs-mf.strong >> nth=0");
    await page.keyboard.press("End");
    await page.keyboard.type("（改）");
    await page.click(".cs-sheet-head .cs-hint");
    await shot(page, "studio-sheet");
    await page.keyboard.press("Escape");
    expect(await page.locator(".cs-sheet").count()).toBe(0);
    expect(await page.locator(".cs-card").first().textContent()).toContain("最小可行产品1（改）：用最少的投入验证一个假设");
  });

  it("writes 小红书 copies for the picked topics onto the sheet", async () => {
    await page.click('[data-testid="cs-generate"]');
    await page.waitForSelector('[data-testid="cs-editor"]', { timeout: 20_000 });
    await expect.poll(() => page.textContent('[data-testid="cs-progress"]'), { timeout: 20_000 }).toMatch(/^小红书文案完成，共 \d+ 条$/);
    expect(await page.textContent(".cs-body")).toContain("这是小红书的正文。");
    expect(await page.locator(".cs-tagchip").allTextContents()).toEqual(["#创业", "#读书", "#QUILLMAR读书笔记"]);
    expect(await page.locator(".cs-flow .is-done").allTextContents()).toEqual(["✓选题池", "✓自动创作", "✓资料库"]);
    await shot(page, "studio-copy");
  });

  it("writes a 公众号 copy and exports it as Markdown after the compliance pass", async () => {
    await page.click('.cs-ptab:has-text("公众号")');
    await page.click('[data-testid="cs-generate"]');
    await expect.poll(() => page.textContent('[data-testid="cs-progress"]'), { timeout: 20_000 }).toMatch(/^公众号文案完成/);
    expect(await page.locator(".cs-body.is-md blockquote, .cs-body.is-md p").count()).toBeGreaterThan(1);
    await page.click('button:has-text("合规导出")');
    await page.waitForSelector('[data-testid="cs-export-menu"]');
    expect(await page.locator('[data-testid="cs-export-menu"] [role="menuitem"]').allTextContents()).toEqual(["复制全文", "Markdown .md", "纯文本 .txt", "金句长图 PNG", "存到资料库"]);
    await shot(page, "studio-export");
    const download = page.waitForEvent("download");
    await page.click('[role="menuitem"]:has-text("Markdown .md")');
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^quillmar-wechat-\d{4}-\d\d-\d\d\.md$/);
    const text = await (await file.createReadStream())!.toArray().then((parts) => Buffer.concat(parts).toString("utf8"));
    const title = await page.textContent(".cs-title");
    expect(text.startsWith(`# ${title}\n\n我以前也以为计划越细越好。`), text).toBe(true);
    expect(text.trimEnd().endsWith("#创业 #读书 #QUILLMAR读书笔记")).toBe(true);
    expect(await page.locator(".cs-flow .is-done").allTextContents()).toContain("✓合规导出");
  });

  it("draws the 小红书 copy's argument images and saves its first image", async () => {
    await page.click('.cs-ptab:has-text("小红书")');
    await page.click('[data-testid="cs-images"] button:has-text("生成配图")');
    await page.waitForSelector('[data-testid="cs-images"] .cs-thumbs img', { timeout: 30_000 });
    expect(await page.textContent('[data-testid="cs-progress"]')).toMatch(/^已生成 \d 张社论配图/);
    await shot(page, "studio-images");
    await page.click('button:has-text("合规导出")');
    const download = page.waitForEvent("download");
    await page.click('[role="menuitem"]:has-text("首图 PNG")');
    expect((await download).suggestedFilename()).toMatch(/^quillmar-xiaohongshu-\d{4}-\d\d-\d\d\.png$/);
    expect(await page.locator(".cs-flow .is-done").count()).toBe(6);
    expect(problems).toEqual([]);
  });
});
