// The analysis view in Chromium, in a dock-sized column with the dock's dark colours, against the loopback
// cloud served beside the page: the sign-in line, the brief of a book's materials, and a deep reading run on
// the cloud whose breakdown streams in over a real event stream and ends as the report with its flow chart.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { createFakeCloud } from "../sync/fakeCloud";
import { sampleAnalysis } from "../ai/cache/testkit";
import { useServedPage, watchProblems } from "./harness";
import type { AnalysisHarness, AnalysisMount } from "./pages/analysis/main";

declare const window: { qmAnalysis: AnalysisHarness };

const SHOTS = process.env.QM_SHOTS_DIR;
const shot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` });
};

const cloud = createFakeCloud();
// the breakdown the service writes: the thesis first, one section a chapter, the flow chart last
cloud.ai.writeChapter = (paragraph, idx) => {
  const title = paragraph.split("\n")[0];
  const head = idx === 0 ? "## 一句话论点\n> 用最小可行产品把每个假设变成实验，用数据决定坚持还是转型。\n\n" : "";
  const tail = idx === 5 ? "\n\n## 框架流程图\n```mermaid\nflowchart LR\n  A[价值假设] --> B[最小可行产品] --> C[创新核算] --> D{坚持或转型}\n  D --> E[规模增长]\n```" : "";
  return { idx, title, content: `${head}## ${idx + 1}. ${title}\n${title}一章的论证：先提出假设，再用**真实数据**检验。\n- 把愿景拆成可以检验的假设\n- 用最小的成本得到最快的反馈${tail}` };
};

const CHAPTERS = ["开发：从愿景出发", "测量：创新核算", "学习：坚持或转型", "加速：小批量", "增长引擎", "适应与创新"];
const FULL = { text: "", truncated: false, chapters: CHAPTERS.map((title, i) => ({ title, level: 1, blockIdx: i * 10, text: `${title}。创业公司的增长来自验证式学习。`.repeat(20) })) };

let seq = 0;
async function mount(page: Page, o: Omit<AnalysisMount, "bookId" | "title" | "full">): Promise<string> {
  const bookId = `ab${++seq}`;
  await page.evaluate((opts) => window.qmAnalysis.mount(opts), { bookId, title: "精益创业", full: FULL, ...o });
  return bookId;
}

describe("analysis view in Chromium", () => {
  const served = useServedPage({ testPage: "analysis", routes: [(req, res) => cloud.handle(req, res)] });

  async function open(): Promise<{ page: Page; problems: string[] }> {
    const context = await served.session.browser.newContext({ viewport: { width: 900, height: 1000 } });
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await expect.poll(() => page.title()).toBe("analysis ready");
    return { page, problems };
  }

  it("signed out without materials: only the sign-in line", async () => {
    const { page, problems } = await open();
    await mount(page, {});
    await page.waitForSelector("text=登录账号即可拆解。");
    expect(await page.locator(".an-expert").count()).toBe(0);
    await shot(page, "analysis-signed-out");
    expect(problems).toEqual([]);
  });

  it("signed in with materials: the brief offers the deep reading", async () => {
    const { page, problems } = await open();
    const token = cloud.tokenFor("reader@example.cn");
    const bookId = "ab-brief";
    await page.evaluate((opts) => window.qmAnalysis.mount(opts), { bookId, title: "精益创业", full: FULL, token, wide: true, analysis: sampleAnalysis(bookId, {}, { thesis: "用实验代替计划，用数据决定方向。" }) });
    await page.waitForSelector("text=拆书素材已就绪");
    expect(await page.locator(".an-expert").count()).toBe(4);
    expect(await page.locator(".an-expert.on b").textContent()).toBe("推演");
    await shot(page, "analysis-brief");
    expect(problems).toEqual([]);
  });

  it("signed in: the cloud breakdown streams in and becomes the report with its flow chart", async () => {
    const { page, problems } = await open();
    const token = cloud.tokenFor("reader@example.cn");
    cloud.requests.length = 0;
    const bookId = await mount(page, { token, wide: true });
    await page.click("text=开始拆解");
    await page.waitForSelector(".an-report", { timeout: 20_000 });
    const analyze = cloud.requests.find((r) => r.path === "/api/ai/analyze")!;
    expect(analyze.headers["x-idempotency-key"]).toMatch(/^an-[0-9a-z]+$/);
    expect(analyze.body).toMatchObject({ title: "精益创业", category: "business" });
    const stream = cloud.requests.find((r) => r.path.endsWith("/stream"))!;
    expect(stream.headers.accept).toBe("text/event-stream");
    expect(stream.headers.authorization).toBe("Bearer " + token);
    expect(await page.locator(".an-thesis").textContent()).toBe("用最小可行产品把每个假设变成实验，用数据决定坚持还是转型。");
    expect(await page.locator(".an-sec h4").allTextContents()).toEqual(["一句话论点", "1. 元问题重构", "2. 逻辑推演", "3. 假设与边界", "4. 证据链盘点", "5. 杠杆行动清单", "6. 跨界迁移", "框架流程图"]);
    expect(await page.locator("img.an-chart").evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth > 0)).toBe(true);
    expect(await page.evaluate((id) => window.qmAnalysis.latest(id)?.engine, bookId)).toBe("strategy");
    await shot(page, "analysis-report");
    await page.locator("img.an-chart").scrollIntoViewIfNeeded();
    await shot(page, "analysis-chart");
    // the cache asked the service for the book's stored materials, of which there are none
    expect(problems).toEqual(["Failed to load resource: the server responded with a status of 404 (Not Found)"]);
  });
});
