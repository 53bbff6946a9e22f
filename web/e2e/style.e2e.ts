// The style page and the creator profile drawer in Chromium: a preset applied through the editor rings its
// card in the preset's accent, and the drawer shows the applied persona with its switch on; in the reader, the
// study dock's style tab shows the page in the dock's colours.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { chooseShelfFiles, openEmptyShelf, shot, useServedPage, watchProblems } from "./harness";
import { makeNovel } from "./pages/formats/novel";


describe("style page", () => {
  const served = useServedPage({ testPage: "style" });
  let page: Page;
  let problems: string[];
  beforeAll(async () => {
    page = served.session.page;
    problems = watchProblems(page);
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="style-presets"]');
  });

  it("applies a preset through the editor and rings its card in the preset's accent", async () => {
    const cards = page.locator('[data-testid="style-presets"] .sty-card');
    expect(await cards.count()).toBe(5);
    await shot(page, "style-page");
    await cards.nth(2).click();
    const editor = page.getByRole("dialog", { name: "风格明细" });
    await editor.waitFor();
    expect(await editor.getByLabel("内容定位").inputValue()).toBe("认知科普 / 历史人文 / 深度阅读");
    await shot(page, "style-editor");
    await editor.getByText("应用这个风格").click();
    await editor.waitFor({ state: "detached" });
    // the ring eases in
    await page.waitForFunction(() => getComputedStyle(document.querySelectorAll(".sty-card")[2]).boxShadow.startsWith("rgba(15, 118, 110, 0.18) 0px 0px 0px 3px"));
    expect(await cards.nth(0).evaluate((el) => getComputedStyle(el).boxShadow)).toBe("none");
    // the summary stays on one line inside its card
    const sum = cards.nth(2).locator(".sty-card-sum");
    const box = (await sum.boundingBox())!;
    expect(box.height).toBeLessThan(24);
    await shot(page, "style-applied");
  });

  it("shows the applied persona in the drawer, switched on", async () => {
    await page.click("#open-drawer");
    const drawer = page.getByRole("dialog", { name: "风格设置" });
    await drawer.waitFor();
    expect(await drawer.getByRole("switch").getAttribute("aria-checked")).toBe("true");
    expect(await drawer.locator(".cpd-preset.on").innerText()).toContain("硬核讲书人（知识拆解机）");
    expect(await drawer.getByLabel("语气调性").inputValue()).toBe("客观、严谨、逻辑严密、结构化输出、有学究气但不枯燥");
    await shot(page, "style-drawer");
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });
    expect(problems).toEqual([]);
  });
});

describe("style tab of the study dock in the reader", () => {
  const served = useServedPage();
  let dir = "";
  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "qm-style-"));
    writeFileSync(join(dir, "长夜.txt"), makeNovel(20_000, 4));
  });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it.each(["dark", "light"])("lists the presets in the dock's %s colours and applies one over the window", async (theme) => {
    const { context, page, problems } = await openEmptyShelf(served, { content: `localStorage.setItem("qm.ai.theme", "${theme}")` });
    try {
      await chooseShelfFiles(page, [join(dir, "长夜.txt")]);
      await page.click('[data-testid="shelf-book"]');
      await page.click(".ai-pill");
      await page.click(".ai-expand");
      await page.click('.ai-tab[data-tab="style"]');
      const cards = page.locator('.ai-dock [data-testid="style-presets"] .sty-card');
      await cards.first().waitFor();
      expect(await cards.count()).toBe(5);
      // the cards take the dock's ink: light text on the dark dock, dark on the light one
      const ink = await cards.first().evaluate((el) => getComputedStyle(el).color);
      expect(ink).toBe(theme === "dark" ? "rgb(224, 224, 224)" : "rgb(51, 51, 51)");
      const dock = (await page.locator(".ai-dock").boundingBox())!;
      const card = (await cards.first().boundingBox())!;
      expect(card.x + card.width).toBeLessThanOrEqual(dock.x + dock.width);
      await shot(page, `style-dock-${theme}`);
      await cards.nth(1).click();
      const editor = page.getByRole("dialog", { name: "风格明细" });
      await editor.waitFor();
      // over the whole window, outside the dock
      expect(await editor.evaluate((el) => el.closest(".ai-dock") === null)).toBe(true);
      await editor.getByText("应用这个风格").click();
      await page.waitForFunction(() => getComputedStyle(document.querySelectorAll(".ai-dock .sty-card")[1]).boxShadow.startsWith("rgba(76, 110, 245, 0.18)"));
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
