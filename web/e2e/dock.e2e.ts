// The AI study dock in the reader, in Chromium: the pill shows and hides it, the dock band lays it out as a
// column with the right-hand panels left of it, the drawers and the pill close each other, Escape takes the
// dock in its turn, and the selection's AI button opens the dock with the book's text loaded.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles } from "./harness";
import { makeNovel } from "./pages/formats/novel";
import { DOCK_TABS } from "../ai/dock/tabs";

type ProbeWindow = Window & { __qmTest?: { reader?: { layoutComplete: boolean } } };

let dir = "";
let novel = "";
const shots = process.env.QM_DOCK_SHOTS;
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-dock-"));
  novel = join(dir, "长夜.txt");
  writeFileSync(novel, makeNovel(60_000, 12));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("AI study dock in the reader", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served));
    await chooseShelfFiles(page, [novel]);
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector('.spread-root[data-phase="idle"]');
    await expect.poll(() => page.evaluate(() => (window as ProbeWindow).__qmTest?.reader?.layoutComplete), { timeout: 20_000 }).toBe(true);
  });
  afterEach(async () => {
    await context?.close();
  });

  const count = (sel: string) => page.locator(sel).count();
  const box = async (sel: string) => (await page.locator(sel).first().boundingBox())!;
  const shoot = async (name: string) => {
    if (shots) await page.screenshot({ path: join(shots, name + ".png") });
  };

  it("the pill shows the dock as a column at the right edge of the dock band, right-hand panels left of it; again it closes it", async () => {
    expect(await page.getAttribute(".reader", "class")).toContain("pn-toc");
    await page.click(".ai-pill");
    await page.waitForSelector(".reader.dock-open .ai-dock .ai-shell");
    expect(await page.getAttribute(".ai-pill", "class")).toContain("on");
    const dock = await box(".ai-dock");
    expect([Math.round(dock.x + dock.width), Math.round(dock.width)]).toEqual([1200, 320]);
    // the pill closed the contents; the page area gives the dock its room
    expect(await page.getAttribute(".reader", "class")).not.toContain("pn-toc");
    await expect.poll(async () => Math.round((await box(".reader-stage")).width)).toBe(880);
    expect(await page.textContent(".ai-capsule-text")).toBe("登录账号即可拆书");
    expect(await page.textContent(".ai-pane-note")).toBe("点上方「拆解图书」");

    await page.click(".rd-bm-toggle");
    await page.waitForSelector(".bm-panel");
    const panel = await box(".bm-panel");
    expect(panel.x + panel.width).toBeLessThanOrEqual(dock.x + 0.5);
    await shoot("dock-band");

    await page.click(".ai-pill");
    await expect.poll(() => count(".ai-dock")).toBe(0);
    expect(await page.textContent(".reader-toast")).toBe("已关闭 AI 面板");
    expect(await page.getAttribute(".reader", "class")).not.toContain("dock-open");
    expect(problems).toEqual([]);
  });

  it("settings and account close the dock; the pill closes them; Escape takes the dock before the marks panel", async () => {
    await page.click(".ai-pill");
    await page.waitForSelector(".ai-dock");
    await page.click(".rd-settings-toggle");
    await page.waitForSelector(".rd-settings");
    expect(await count(".ai-dock")).toBe(0);
    await page.click(".ai-pill");
    await page.waitForSelector(".ai-dock");
    expect(await count(".rd-settings")).toBe(0);
    await page.click(".rd-account-toggle");
    await page.waitForSelector(".rd-account");
    expect(await count(".ai-dock")).toBe(0);
    await page.click(".ai-pill");
    await page.waitForSelector(".ai-dock");
    expect(await count(".rd-account")).toBe(0);

    // focus mode keeps the dock
    await page.click(".rd-mk-toggle");
    await page.waitForSelector(".mk-panel");
    await page.keyboard.press("f");
    await page.waitForSelector(".reader.focus");
    expect(await count(".ai-dock")).toBe(1);
    expect(await count(".mk-panel")).toBe(0);
    await page.keyboard.press("Escape");
    await expect.poll(() => count(".reader.focus")).toBe(0);
    await page.click(".rd-mk-toggle");
    await page.waitForSelector(".mk-panel");
    await page.keyboard.press("Escape");
    await expect.poll(() => count(".ai-dock")).toBe(0);
    expect(await count(".mk-panel")).toBe(1);
    await page.keyboard.press("Escape");
    await expect.poll(() => count(".mk-panel")).toBe(0);
    expect(await count(".reader")).toBe(1);
    expect(problems).toEqual([]);
  });

  it("the selection's AI button loads the book's text and shows the dock; its full view shows the mind map of the chapters", async () => {
    const canvas = await box(".sp-left .sp-canvas");
    const y = canvas.y + canvas.height * 0.3;
    await page.mouse.move(canvas.x + canvas.width * 0.15, y);
    await page.mouse.down();
    await page.mouse.move(canvas.x + canvas.width * 0.7, y, { steps: 10 });
    await page.mouse.up();
    await page.waitForSelector(".sel-toolbar");
    await page.click(".sel-toolbar .sel-ai");
    // the dock opens on the question tab with the selected text as the question
    await page.waitForSelector(".ai-side .ai-pane[data-tab=qa] textarea");
    expect(await count(".sel-toolbar")).toBe(0);
    const question = await page.inputValue(".ai-pane[data-tab=qa] textarea");
    expect(question.trim().length).toBeGreaterThan(1);

    await page.click(".ai-side-tab");
    await page.waitForSelector(".ai-full .ai-nav");
    // the tabs whose panels exist, in the dock's order (more come as the panels land)
    const listed = await page.locator(".ai-tab").allTextContents();
    expect(listed).toEqual(DOCK_TABS.map((t) => t.label).filter((l) => listed.includes(l)));
    expect(listed).toEqual(expect.arrayContaining(["知识库", "思维导图", "账号设置", "风格设置"]));
    await page.click('.ai-tab[data-tab="library"]');
    await page.waitForSelector(".ai-pane[data-tab=library] .ai-sheet-none");
    // the sheet never reports: the line goes back to its resting text at once (signed out here)
    expect(await page.textContent(".ai-capsule-text")).toBe("登录账号即可拆书");
    await page.click('.ai-tab[data-tab="mind"]');
    await page.waitForSelector(".ai-pane[data-tab=mind] .mm-canvas .mm-svg", { timeout: 15_000 });
    expect(await page.textContent(".ai-head h2")).toBe("思维导图");
    // the contents skeleton: the chapters of the loaded text
    await expect.poll(() => count(".ai-pane[data-tab=mind] .mm-node")).toBeGreaterThan(3);
    await shoot("dock-full-mind");

    await page.click('.ai-tab[data-tab="account"]');
    await expect.poll(() => page.locator(".ai-pane[data-tab=mind]").getAttribute("hidden")).not.toBeNull();
    await page.click('.ai-tab[data-tab="mind"]');
    await expect.poll(() => page.locator(".ai-pane[data-tab=mind]").getAttribute("hidden")).toBeNull();
    await page.click(".ai-restore");
    await page.click(".ai-minimise");
    await page.waitForSelector('[data-testid="ai-marquee"]');
    await shoot("dock-marquee");
    await page.click('[data-testid="ai-marquee"]');
    await page.waitForSelector(".ai-side .ai-shell");
    await page.click(".ai-close");
    await expect.poll(() => count(".ai-dock")).toBe(0);
    expect(problems).toEqual([]);
  });
});
