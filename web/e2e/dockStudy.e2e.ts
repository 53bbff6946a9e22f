// The knowledge and mind-map tabs of the study dock in the reader, in Chromium, with the user's own model
// service (a loopback OpenAI-compatible fake): each tab generates from the open book and reports to the dock.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fakeModel, studyToolAnswers } from "./fakeModel";
import { chooseShelfFiles, openEmptyShelf, useServedPage } from "./harness";
import { makeNovel } from "./pages/formats/novel";

type ProbeWindow = Window & { __qmTest?: { reader?: { layoutComplete: boolean } } };

let dir = "";
let novel = "";
const shots = process.env.QM_SHOTS_DIR;
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-dock-study-"));
  novel = join(dir, "长夜.txt");
  writeFileSync(novel, makeNovel(60_000, 12));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/**
 * The user's own model, switched on and confirmed, before the page's scripts run. The reader sets the AI
 * switch to the sign-in state when it opens; signing in to the cloud is not this test's subject, so the
 * switch is held on.
 */
const modelSettings = (origin: string) => ({
  content: [
    `const setItem = Storage.prototype.setItem;`,
    `Storage.prototype.setItem = function (k, v) { return setItem.call(this, k, k === "qm.ai.enabled" ? "1" : v); };`,
    `localStorage.setItem("qm.ai.enabled", "1");`,
    `localStorage.setItem("qm.ai.privacyAck", "1");`,
    `localStorage.setItem("qm.ai.external", ${JSON.stringify(JSON.stringify({ baseUrl: origin + "v1", apiKey: "test-key", model: "fake" }))});`,
  ].join("\n"),
});

describe("study dock: knowledge and mind map", () => {
  const model = fakeModel(studyToolAnswers);
  const served = useServedPage({ routes: [model.route] });
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served, modelSettings(served.server.url)));
    await chooseShelfFiles(page, [novel]);
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector('.spread-root[data-phase="idle"]');
    await expect.poll(() => page.evaluate(() => (window as ProbeWindow).__qmTest?.reader?.layoutComplete), { timeout: 20_000 }).toBe(true);
    await page.click(".ai-pill");
    await page.waitForSelector(".ai-dock .ai-shell");
    await page.click(".ai-side-tab");
    await page.waitForSelector(".ai-full .ai-tabs");
  });
  afterEach(async () => {
    await context?.close();
  });
  const shoot = async (name: string) => {
    if (shots) await page.screenshot({ path: join(shots, name + ".png") });
  };
  const modelProblems = () => problems.filter((p) => !p.includes("[AI]"));

  it("the knowledge tab generates the framework and the summary from the book", async () => {
    model.systems.length = 0;
    await page.click('.ai-tab[data-tab="knowledge"]');
    await page.getByText("✓ 已完成").waitFor({ timeout: 30_000 });
    expect(await page.getByText("提出问题→验证假设→规模增长").count()).toBe(1);
    expect(await page.getByText("核心概念（3）").count()).toBe(1);
    expect(await page.locator(".ai-dock blockquote").textContent()).toBe("用最小可行产品不断验证假设，依据数据决定坚持或转型。");
    await shoot("dock-knowledge");
    expect(modelProblems()).toEqual([]);
  });

  it("the mind tab reads every chapter with the model and shows the merged map", async () => {
    model.systems.length = 0;
    await page.click('.ai-tab[data-tab="mind"]');
    await expect.poll(() => page.locator(".mm-node").count(), { timeout: 30_000 }).toBeGreaterThan(12);
    await expect.poll(() => page.locator(".mm-node").allTextContents()).toContain("第1章的主张");
    await expect.poll(() => page.textContent(".ai-capsule-text"), { timeout: 30_000 }).not.toContain("正在生成");
    // one request per piece: the twelve chapters and what the text file has besides them
    expect(model.systems.filter((s) => s.includes("结构化要点")).length).toBeGreaterThanOrEqual(12);
    await shoot("dock-mind");
    expect(modelProblems()).toEqual([]);
  });
});
