// The knowledge panel in Chromium, in a dock-sized column with the dock's dark colours: the sign-in line,
// the framework derived from a book's materials, and a framework and summary generated through an
// OpenAI-compatible model service served on 127.0.0.1.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { fakeModel, studyToolAnswers } from "./fakeModel";
import { useServedPage, watchProblems } from "./harness";
import type { KnowledgeHarness, KnowledgeMount } from "./pages/knowledge/main";
import { sampleAnalysis } from "../ai/cache/testkit";

declare const window: { qmKnowledge: KnowledgeHarness };

const SHOTS = process.env.QM_SHOTS_DIR;
const shot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` });
};

const model = fakeModel(studyToolAnswers);

const chapter = (n: number) => ({ title: `第${n}章`, level: 1, blockIdx: n * 10, text: `〔${n}〕` + "创业者需要验证自己的假设。".repeat(700) });
const FULL = { text: "", truncated: false, chapters: [1, 2, 3, 4, 5, 6, 7, 8].map(chapter) };

let seq = 0;
async function mount(page: Page, o: Omit<KnowledgeMount, "bookId" | "title" | "full">): Promise<string> {
  const bookId = `kb${++seq}`;
  await page.evaluate((opts) => window.qmKnowledge.mount(opts), { bookId, title: "精益创业", full: FULL, ...o });
  return bookId;
}

describe("knowledge panel in Chromium", () => {
  const served = useServedPage({ testPage: "knowledge", routes: [model.route] });

  async function open(): Promise<{ page: Page; problems: string[] }> {
    const context = await served.session.browser.newContext({ viewport: { width: 900, height: 900 } });
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForFunction(() => document.title === "knowledge ready");
    return { page, problems };
  }

  it("without materials and model offers only the way to the creator", async () => {
    const { page, problems } = await open();
    await mount(page, {});
    await page.getByText("登录账号即可生成知识框架。").waitFor();
    expect(await page.getByRole("button", { name: "去拆解这本书" }).count()).toBe(1);
    expect(await page.getByText("全书逻辑主线").count()).toBe(0);
    expect(problems).toEqual([]);
    await page.context().close();
  });

  it("shows the framework of the book's materials at once", async () => {
    const { page, problems } = await open();
    const analysis = sampleAnalysis("kb-assets", {}, { domain: "商业 / 创业", thesis: "", scenes: 2, cases: 1 });
    analysis.assets.concepts = [
      { term: "最小可行产品", plain: "用最少的成本验证关键假设", evidence: "", chapter: "第 3 章" },
      { term: "转型", plain: "保留所学，换一条路", evidence: "", chapter: "" },
    ];
    analysis.assets.methods = [{ action: "做实验", steps: ["列出假设", "测量数据"], scope: "", chapter: "第 5 章" }];
    await page.evaluate((a) => window.qmKnowledge.mount({ bookId: "kb-assets", title: "精益创业", full: { text: "", truncated: false, chapters: [] }, analysis: a }), analysis);
    await page.getByText("核心概念（3）").waitFor();
    expect(await page.locator("blockquote").textContent()).toBe("商业 / 创业");
    expect(await page.getByText("《精益创业》· 商业 / 创业").count()).toBe(1);
    expect(await page.locator(".kn-root > .kn-node").allTextContents()).toEqual(["核心概念", "可操作方法", "典型案例", "读者痛点"]);
    await shot(page, "knowledge-assets");
    expect(problems).toEqual([]);
    await page.context().close();
  });

  it("generates the framework and the one-sentence summary through the model service", async () => {
    const { page, problems } = await open();
    model.systems.length = 0;
    const bookId = await mount(page, { modelBase: `${served.server.url}v1` });
    await page.getByText("✓ 已完成").waitFor({ timeout: 20_000 });
    // 6 sampled chunks and the synthesis; then 8 chunk summaries and the page
    expect(model.systems).toHaveLength(7 + 9);
    expect(await page.locator("blockquote").textContent()).toBe("用最小可行产品不断验证假设，依据数据决定坚持或转型。");
    expect(await page.getByText("提出问题→验证假设→规模增长").count()).toBe(1);
    expect(await page.getByText("核心概念（3）").count()).toBe(1);
    expect(await page.locator(".kn-explain strong").textContent()).toBe("最少");
    expect(await page.getByText("全书骨架（8 个节点）").count()).toBe(1);
    expect((await page.evaluate((id) => window.qmKnowledge.latest(id), bookId))?.concepts).toHaveLength(3);
    await shot(page, "knowledge-ai");
    expect(problems.filter((p) => !p.includes("[AI]"))).toEqual([]);
    await page.context().close();
  });
});
