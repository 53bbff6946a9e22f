// The draft editor and the image lightbox in Chromium: an edit is stored after its pause and comes back
// after a reload with the restore hint; a replace request applies once per token, also when the same token
// is sent again; the lightbox fits the image to the window, zooms it from the keyboard and the wheel, and pans
// it by dragging.
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { shot, useServedPage, watchProblems } from "./harness";

describe("draft editor", () => {
  const served = useServedPage({ testPage: "drafts" });
  let page: Page;
  let problems: string[];
  const area = () => page.locator(".de-area");
  beforeAll(async () => {
    page = served.session.page;
    problems = watchProblems(page);
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.goto(served.server.url);
    await page.waitForSelector('[data-testid="draft-editor"]');
  });

  it("keeps an edit across a reload and shows the restore hint", async () => {
    await page.getByRole("tab", { name: "编辑" }).click();
    await area().fill("我自己的开头。\n\n最好的时光在路上。");
    await page.getByText("已自动保存").waitFor();
    await page.reload();
    await page.waitForSelector('[data-testid="draft-editor"]');
    await page.getByText("已恢复上次编辑的草稿；如需按当前设置重排，点下方「重新生成」。").waitFor();
    expect(await page.locator(".de-pre").innerText()).toBe("我自己的开头。\n\n最好的时光在路上。");
    expect(await page.locator("#seen").innerText()).toBe("我自己的开头。\n\n最好的时光在路上。");
    await shot(page, "draft-editor-restored");
  });

  it("applies a replace request once per token", async () => {
    await page.click("#replace-1");
    await expect.poll(() => area().inputValue()).toBe("我自己的开头。\n\n很好的时光在路上。");
    // the user writes the word again; the same token sent again leaves it alone
    await area().fill("最好的开头。\n\n很好的时光在路上。");
    await page.click("#replace-1");
    await page.click("#replace-2");
    await expect.poll(() => area().inputValue()).toBe("最好的开头。\n\n挺好的时光在路上。");
    await page.getByRole("button", { name: /^历史/ }).click();
    const versions = page.locator('[data-testid="de-versions"] .de-vtext');
    expect(await versions.allInnerTexts()).toEqual(["最好的开头。 很好的时光在路上。", "我自己的开头。 最好的时光在路上。"]);
    await shot(page, "draft-editor-history");
    // the stored text follows the last change
    await expect.poll(() => page.evaluate(() => localStorage.getItem("qm.draft.xiaohongshu.b1"))).toBe("最好的开头。\n\n挺好的时光在路上。");
  });

  it("inserts a quote chip at the cursor", async () => {
    await area().evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(0, 0));
    await page.locator(".de-chip", { hasText: "慢慢来" }).click();
    await expect.poll(() => area().inputValue()).toBe("> 慢慢来最好的开头。\n\n挺好的时光在路上。");
    expect(await area().evaluate((el: HTMLTextAreaElement) => el.selectionStart)).toBe(5);
  });

  it("fits an image in the lightbox, zooms it by keys and wheel, and pans it by dragging", async () => {
    await page.click("#open-image");
    const img = page.locator(".lightbox-img");
    await img.waitFor();
    await expect.poll(async () => (await img.boundingBox())?.width ?? 0).toBeGreaterThan(100);
    const fitted = (await img.boundingBox())!;
    const stage = (await page.locator(".lightbox-stage").boundingBox())!;
    // the 900 × 600 picture fitted into the stage less 32 pixels each way
    const fit = Math.min((stage.width - 32) / 900, (stage.height - 32) / 600);
    expect(Math.abs(fitted.width - 900 * fit)).toBeLessThanOrEqual(1);
    expect(Math.abs(fitted.height - 600 * fit)).toBeLessThanOrEqual(1);
    expect(await page.locator(".lb-count").innerText()).toBe("1 / 2");
    await shot(page, "lightbox-fitted");
    await page.keyboard.press("+");
    await page.keyboard.press("+");
    expect(await page.locator(".lb-pct").innerText()).toBe("150%");
    expect(Math.abs((await img.boundingBox())!.width - 900 * fit * 1.5)).toBeLessThanOrEqual(1);
    // the wheel zooms without scrolling the page; a drag pans the stage and does not close the lightbox
    const stageBox = (await page.locator(".lightbox-stage").boundingBox())!;
    await page.mouse.move(stageBox.x + stageBox.width / 2, stageBox.y + stageBox.height / 2);
    await page.mouse.wheel(0, -100);
    await expect.poll(() => page.locator(".lb-pct").innerText()).toBe("175%");
    const scrollOf = () => page.locator(".lightbox-stage").evaluate((el) => el.scrollLeft);
    const before = await scrollOf();
    await page.mouse.down();
    await page.mouse.move(stageBox.x + stageBox.width / 2 - 120, stageBox.y + stageBox.height / 2, { steps: 6 });
    await page.mouse.up();
    expect((await scrollOf()) - before).toBe(120);
    expect(await img.count()).toBe(1);
    await page.keyboard.press("Escape");
    await img.waitFor({ state: "detached" });
    expect(problems).toEqual([]);
  });
});
