// The mind-map view in Chromium, mounted on a test page with stand-ins for the AI tools: sources of the
// map, folding, renaming, pointer gestures, wheel zoom, the context menu, and every export saved as a
// download and read back.
import { beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { useServedPage, watchProblems } from "./harness";
import type { MindMapHarness, MountOptions } from "./pages/mindmap/main";
import type { MindMapDoc, MindMapNode } from "../notes/mindmap";

declare const window: { qm: MindMapHarness };

const node = (id: string, text: string, children: MindMapNode[] = [], extra: Partial<MindMapNode> = {}): MindMapNode => ({ id, text, kind: "concept", children, ...extra });

const MAP: MindMapDoc = {
  title: "学习之道",
  engine: "local-heuristic",
  generatedAt: Date.UTC(2026, 11, 14, 8, 0),
  root: node(
    "root",
    "学习之道",
    [
      node("a", "专注与发散", [node("a1", "专注模式", [node("a1x", "番茄钟")]), node("a2", "发散模式")], { kind: "chapter", ref: { blockIdx: 12 } }),
      node("b", "组块", [], { kind: "chapter", ref: { chapter: "第二章" } }),
      node("c", "间隔重复 & <复习>", [], { kind: "emphasis", note: "每天回顾一次" }),
    ],
    { kind: "root" },
  ),
};

const CHAPTERS = [
  { title: "目录", level: 1, blockIdx: 0, text: "" },
  { title: "第一章 开始", level: 1, blockIdx: 3, text: "学习是一种可以练习的技能。专注和放松要交替进行。" },
  { title: "第二章 继续", level: 1, blockIdx: 40, text: "把知识分成小块来记忆。每一块都要反复练习才牢固。" },
];
const FULL = { text: "学习是一种可以练习的技能。", truncated: false, chapters: CHAPTERS };
const NO_TEXT = { text: "", truncated: false, chapters: [] };

let seq = 0;
async function mount(page: Page, o: Omit<MountOptions, "bookId" | "title"> & { title?: string }): Promise<string> {
  const bookId = `bk${++seq}`;
  await page.evaluate((opts) => window.qm.mount(opts), { bookId, title: o.title ?? "学习之道", ...o });
  await page.waitForSelector(".mm-canvas .mm-svg");
  return bookId;
}

/** The screen centre of a node's box. */
async function centre(page: Page, id: string): Promise<{ x: number; y: number }> {
  const box = (await page.locator(`.mm-node[data-id="${id}"] .mm-box`).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function pressMove(page: Page, id: string, dx: number, dy: number, to?: string) {
  const from = await centre(page, id);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  if (to) {
    const end = await centre(page, to);
    await page.mouse.move(from.x + dx, from.y + dy);
    await page.mouse.move(end.x, end.y, { steps: 4 });
  } else await page.mouse.move(from.x + dx, from.y + dy);
  await page.mouse.up();
}

const ids = (page: Page) => page.locator(".mm-node").evaluateAll((els) => els.map((e) => e.getAttribute("data-id")));
const toast = (page: Page) => page.locator(".mm-toast").first().textContent({ timeout: 5000 });
const childIds = (page: Page, bookId: string, id: string) =>
  page.evaluate(
    ([b, n]) => {
      const find = (x: MindMapNode): MindMapNode | null => (x.id === n ? x : x.children.map(find).find(Boolean) ?? null);
      return find(window.qm.cached(b)!.root)!.children.map((c) => c.id);
    },
    [bookId, id],
  );

describe("mind map view in Chromium", () => {
  const served = useServedPage({ testPage: "mindmap" });
  let page: Page;
  let problems: string[];
  beforeAll(async () => {
    page = served.session.page;
    problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForFunction(() => document.title === "mindmap ready");
  });

  it("shows the contents skeleton without AI, folds, unfolds and renames", async () => {
    const bookId = await mount(page, { full: FULL });
    await expect.poll(() => page.locator(".mm-view-meta").textContent()).toContain("目录骨架");
    expect(await page.locator(".mm-skel-note").count()).toBe(1);
    expect(await page.locator(".mm-toolbar").textContent()).toContain("AI 不可用：未登录");
    // the front-matter "目录" is left out: two chapters with two lines each
    expect(await ids(page)).toEqual(["root", "o1", "o2", "o3", "o4", "o5", "o6"]);
    await page.locator('.mm-node[data-id="o1"] .mm-box').click();
    await expect.poll(() => ids(page)).toEqual(["root", "o1", "o4", "o5", "o6"]);
    expect(await page.locator('.mm-node[data-id="o1"] .mm-more').textContent()).toBe("+2");
    await page.locator('.mm-node[data-id="o1"] .mm-box').click();
    await expect.poll(() => ids(page)).toHaveLength(7);

    await page.locator('.mm-node[data-id="root"] .mm-box').dblclick();
    await page.locator(".mm-edit").fill("  学习的方法 ");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator('.mm-node[data-id="root"] .mm-label').textContent()).toBe("学习的方法");
    await page.locator('.mm-node[data-id="o2"] .mm-box').dblclick();
    await page.locator(".mm-edit").fill("   ");
    await page.keyboard.press("Enter");
    await expect.poll(() => toast(page)).toBe("节点文字不能为空，已保留原文字");
    await page.locator('.mm-node[data-id="o2"] .mm-box').dblclick();
    await page.locator(".mm-edit").fill("不会保存");
    await page.keyboard.press("Escape");
    expect(await page.locator(".mm-edit").count()).toBe(0);
    expect(await page.locator('.mm-node[data-id="o2"] .mm-label').first().textContent()).toBe("学习是一种可以练习的技能");
    expect((await page.evaluate((b) => window.qm.cached(b), bookId))!.root.text).toBe("学习的方法");
  });

  it("a press moving 3 px folds, 5 px drags; a drop on its own grandchild is refused, on its parent moves it last", async () => {
    const bookId = await mount(page, { full: FULL, cached: MAP });
    await pressMove(page, "a", 2, 1);
    await expect.poll(() => ids(page)).toEqual(["root", "a", "b", "c"]);
    await pressMove(page, "a", 2, 1);
    await expect.poll(() => ids(page)).toHaveLength(7);

    await pressMove(page, "a", 3, 2, "a1x");
    await expect.poll(() => toast(page)).toBe("不能把节点移到它自己的子节点下（会形成环）");
    expect(await childIds(page, bookId, "a")).toEqual(["a1", "a2"]);
    expect(await ids(page)).toHaveLength(7);

    await pressMove(page, "a1", 3, 2, "a");
    await expect.poll(() => toast(page)).toBe("已移动到「专注与发散」下");
    expect(await childIds(page, bookId, "a")).toEqual(["a2", "a1"]);
  });

  it("zooms ten wheel steps to the limit with the point under the pointer fixed", async () => {
    await mount(page, { full: FULL, cached: MAP });
    await page.getByRole("button", { name: "100%" }).click();
    const box = (await page.locator(".mm-canvas").boundingBox())!;
    const px = Math.round(box.x + box.width / 2);
    const py = Math.round(box.y + box.height / 2);
    const transform = () => page.locator(".mm-svg > g").getAttribute("transform");
    const parse = (t: string | null) => t!.match(/-?[\d.]+/g)!.map(Number);
    const [x0, y0, k0] = parse(await transform());
    expect(k0).toBe(1);
    await page.mouse.move(px, py);
    for (let i = 0; i < 10; i++) await page.mouse.wheel(0, -100);
    await expect.poll(async () => parse(await transform())[2]).toBe(3);
    const [x1, y1, k1] = parse(await transform());
    const cx = px - box.x;
    const cy = py - box.y;
    expect((cx - x1) / k1).toBeCloseTo((cx - x0) / k0, 5);
    expect((cy - y1) / k1).toBeCloseTo((cy - y0) / k0, 5);
    expect(await page.locator(".mm-stats").textContent()).toContain("当前缩放 300%");
  });

  it("disables menu items that do not apply and jumps to the book", async () => {
    const bookId = await mount(page, { full: FULL, cached: MAP });
    const menuItem = (name: string) => page.locator(".mm-menu").getByRole("button", { name });
    const canvas = (await page.locator(".mm-canvas").boundingBox())!;
    await page.locator('.mm-node[data-id="root"] .mm-box').click({ button: "right" });
    expect(await menuItem("添加同级节点").isDisabled()).toBe(true);
    expect(await menuItem("删除节点").isDisabled()).toBe(true);
    expect(await page.locator(".mm-menu-sec").textContent()).toBe("中心主题 · 本地启发式");
    const closeMenu = () => page.mouse.click((canvas.x + 4), (canvas.y + 4));
    await closeMenu();
    expect(await page.locator(".mm-menu").count()).toBe(0);
    await page.locator('.mm-node[data-id="b"] .mm-box').click({ button: "right" });
    expect(await menuItem("跳回原文位置").isDisabled()).toBe(true);
    expect(await menuItem("删除节点").isDisabled()).toBe(false);
    await closeMenu();
    await page.locator('.mm-node[data-id="a"] .mm-box').click({ button: "right" });
    await menuItem("跳回原文位置").click();
    expect(await page.evaluate(() => window.qm.calls.jumps)).toEqual([12]);
    await page.locator('.mm-node[data-id="b"] .mm-box').click({ button: "right" });
    await menuItem("添加同级节点").click();
    await page.locator(".mm-edit").fill("新的分支");
    await page.keyboard.press("Enter");
    await expect.poll(() => childIds(page, bookId, "root")).toEqual(["a", "b", "n1", "c"]);
    await page.locator('.mm-node[data-id="c"] .mm-box').click({ button: "right" });
    await menuItem("删除节点").click();
    await expect.poll(() => toast(page)).toBe("已删除「间隔重复 & <复习>」（可用「重新生成」还原自动节点）");
  });

  it("folding a model's map keeps it an AI map", async () => {
    await mount(page, { full: FULL, cached: { ...MAP, engine: "llm" } });
    await page.locator('.mm-node[data-id="a"] .mm-box').click();
    await expect.poll(() => ids(page)).toHaveLength(4);
    expect(await page.locator(".mm-view-meta").textContent()).toContain("AI 深度图");
    await page.locator('.mm-node[data-id="b"] .mm-box').click({ button: "right" });
    expect(await page.locator(".mm-menu-sec").textContent()).toBe("章节/分支 · AI 生成");
  });

  it("starts from the analysis over an edited cached map", async () => {
    const assets = { ...MAP, root: { ...MAP.root, text: "分析结果" } };
    await mount(page, { full: FULL, cached: { ...MAP, root: { ...MAP.root, text: "改过的" } }, assets });
    expect(await page.locator('.mm-node[data-id="root"] .mm-label').textContent()).toBe("分析结果");
  });

  it("a book without text or contents shows the empty panel and generates nothing, even with AI ready", async () => {
    await mount(page, { full: NO_TEXT, aiReady: true, embed: true });
    expect(await page.locator(".mm-empty h3").textContent()).toBe("这本书没有可提取的目录结构");
    expect(await page.locator(".mm-mini button").count()).toBe(7);
    await page.evaluate(() => window.qm.setAiReady(true));
    await new Promise((ok) => setTimeout(ok, 200));
    expect(await page.evaluate(() => window.qm.calls.generate)).toBe(0);
  });

  it("generates once AI becomes ready, showing the partial map first; without a model it falls back to the skeleton", async () => {
    const partial = { ...MAP, engine: "llm", root: { ...MAP.root, children: MAP.root.children.slice(0, 1) } };
    const final = { ...MAP, engine: "llm" };
    const before = await page.evaluate(() => window.qm.calls.generate);
    await mount(page, { full: { text: "只有正文，没有目录。", truncated: false, chapters: [] }, generator: { partial, final, delayMs: 400 } });
    expect(await page.evaluate(() => window.qm.calls.generate)).toBe(before);
    await page.evaluate(() => window.qm.setAiReady(true));
    await expect.poll(() => page.locator(".mm-busy").allTextContents()).toEqual(["AI 生成中…"]);
    await expect.poll(() => ids(page)).toEqual(["root", "a", "a1", "a1x", "a2"]);
    await expect.poll(() => toast(page)).toBe("已用 AI 通读生成脑图（7 个节点 · 通识读者）");
    expect(await page.evaluate(() => window.qm.calls.generate)).toBe(before + 1);
    expect(await page.locator(".mm-view-meta").textContent()).toContain("AI 深度图");
    await page.evaluate(() => window.qm.setAiReady(true));
    expect(await page.evaluate(() => window.qm.calls.generate)).toBe(before + 1);

    await mount(page, { full: FULL, aiReady: true, generator: { noModel: true } });
    await expect.poll(() => toast(page)).toBe("已按目录生成基础结构骨架（登录 Quillmar 账号即可云端生成脑图）");
    expect(await page.locator(".mm-skel-note").count()).toBe(1);
  });

  describe("exports", () => {
    const dir = mkdtempSync(join(tmpdir(), "qm-mindmap-"));
    let bookId = "";
    beforeAll(async () => {
      bookId = await mount(page, { full: FULL, cached: MAP });
      // QM_MINDMAP_SHOT=<file.png> keeps a picture of the view for a look
      if (process.env.QM_MINDMAP_SHOT) {
        await page.locator('.mm-node[data-id="c"] .mm-box').click({ button: "right" });
        await page.screenshot({ path: process.env.QM_MINDMAP_SHOT });
        await page.mouse.click(5, 5);
      }
    });

    async function exportAs(entry: string): Promise<{ name: string; bytes: Buffer }> {
      await page.getByRole("button", { name: "导出 ▾" }).click();
      const download = page.waitForEvent("download");
      await page.locator(".mm-dd-menu").getByRole("button", { name: entry, exact: true }).click();
      const d = await download;
      const file = join(dir, d.suggestedFilename());
      await d.saveAs(file);
      return { name: d.suggestedFilename(), bytes: readFileSync(file) };
    }

    it("saves SVG, PNG, JPEG and PDF of the shown layout", async () => {
      const svg = await exportAs("SVG 矢量图");
      expect(svg.name).toBe("《学习之道》思维导图.svg");
      const text = svg.bytes.toString("utf8");
      const [W, H] = [/width="(\d+)"/, /height="(\d+)"/].map((r) => Number(r.exec(text)![1]));
      expect(text).toContain("间隔重复 &amp; &lt;复习&gt;");

      const png = await exportAs("PNG 图片（2x）");
      expect(png.name).toBe("《学习之道》思维导图.png");
      expect([png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20)]).toEqual([W * 2, H * 2]);

      const jpg = await exportAs("JPG 图片（2x）");
      expect(jpg.name).toBe("《学习之道》思维导图.jpg");
      const sof = jpg.bytes.indexOf(Buffer.from([0xff, 0xc0]));
      expect([jpg.bytes.readUInt16BE(sof + 7), jpg.bytes.readUInt16BE(sof + 5)]).toEqual([W * 2, H * 2]);

      const pdf = await exportAs("PDF 单页");
      expect(pdf.name).toBe("《学习之道》思维导图.pdf");
      const body = pdf.bytes.toString("latin1");
      expect(body.startsWith("%PDF-1.4\n")).toBe(true);
      expect(body).toContain(`/Width ${W * 2} /Height ${H * 2}`);
      expect(body).toContain("/Subtype /Link");
      expect(pdf.bytes.indexOf(Buffer.from([0xff, 0xd8, 0xff]))).toBeGreaterThan(0);
    });

    it("saves Markdown, XMind and FreeMind and switches the picture colours", async () => {
      expect((await exportAs("Markdown")).bytes.toString("utf8").startsWith("# 学习之道\n\n- 专注与发散")).toBe(true);
      const xmind = await exportAs("XMind");
      expect(xmind.name).toBe("《学习之道》思维导图.xmind");
      expect(xmind.bytes.subarray(0, 4)).toEqual(Buffer.from([0x50, 0x4b, 3, 4]));
      expect((await exportAs("FreeMind (.mm)")).bytes.toString("utf8")).toContain('TEXT="间隔重复 &amp; &lt;复习&gt;" NOTE="每天回顾一次"');
      await page.getByRole("button", { name: "导出 ▾" }).click();
      await page.getByRole("button", { name: "浅色（适合打印）" }).click();
      await page.getByRole("button", { name: "导出 ▾" }).click();
      const light = await exportAs("SVG 矢量图");
      expect(light.bytes.toString("utf8")).toContain('fill="#ffffff"');
    });

    it("saves JSON and imports it back; an invalid file leaves the map as it was", async () => {
      const json = await exportAs("JSON（可再导入）");
      expect(json.name).toBe("《学习之道》思维导图.quillmar.json");
      const bad = join(dir, "bad.json");
      writeFileSync(bad, JSON.stringify({ format: "quillmar-mindmap", root: { id: 1, text: "x", children: [] } }));
      await page.getByRole("button", { name: "导出 ▾" }).click();
      await page.locator(".mm-dd-menu").getByRole("button", { name: "导入 JSON…" }).click();
      await page.locator(".mm-file").setInputFiles(bad);
      await expect.poll(() => toast(page)).toBe("不是有效的 Quillmar 思维导图 JSON");
      expect(await ids(page)).toHaveLength(7);

      await page.locator('.mm-node[data-id="b"] .mm-box').click({ button: "right" });
      await page.locator(".mm-menu").getByRole("button", { name: "删除节点" }).click();
      await expect.poll(() => ids(page)).toHaveLength(6);
      await page.locator(".mm-file").setInputFiles(join(dir, json.name));
      await expect.poll(() => toast(page)).toBe("已导入 7 个节点");
      expect(await ids(page)).toHaveLength(7);
      expect((await page.evaluate((b) => window.qm.cached(b), bookId))!.engine).toBe("manual");
      rmSync(dir, { recursive: true, force: true });
      expect(problems).toEqual([]);
    });
  });
});
