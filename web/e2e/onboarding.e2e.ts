// The first-start guide in Chromium: shown over the shelf on a first start only, gone for good once closed.
import { describe, expect, it } from "vitest";
import { shot, useServedPage, watchProblems } from "./harness";

describe("the first-start guide", () => {
  const served = useServedPage();

  it("shows on the first start, starts over after a reload while open, and never again once closed", async () => {
    const context = await served.session.firstStartContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    const problems = watchProblems(page);
    const guide = page.getByRole("dialog", { name: "首次启动引导" });
    const title = guide.locator(".onboard-title");

    await page.goto(served.server.url);
    await page.waitForSelector('.app-shell[data-view="shelf"]');
    await expect.poll(() => title.textContent()).toBe("欢迎使用 Quillmar");
    await shot(page, "onboarding-first");
    // the mask takes the clicks meant for the shell
    const covered = await page.evaluate(() => {
      const r = document.querySelector(".app-shell")!.getBoundingClientRect();
      return document.elementFromPoint(r.left + 30, r.top + 30)?.closest(".onboard-mask") !== null;
    });
    expect(covered).toBe(true);

    await guide.getByRole("button", { name: "下一步" }).click();
    await guide.getByRole("button", { name: "下一步" }).click();
    await guide.getByRole("button", { name: "下一步" }).click();
    expect(await title.textContent()).toBe("③ 划线 · 笔记 · 书签 · 搜索");
    await shot(page, "onboarding-last");

    await page.reload();
    await page.waitForSelector('.app-shell[data-view="shelf"]');
    await expect.poll(() => title.textContent()).toBe("欢迎使用 Quillmar");

    await guide.getByRole("button", { name: "下一步" }).click();
    await guide.getByRole("button", { name: "跳过" }).click();
    expect(await guide.count()).toBe(0);

    await page.reload();
    await page.waitForSelector('.app-shell[data-view="shelf"]');
    await page.waitForSelector('[data-testid="shelf-empty"]');
    expect(await guide.count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem("qm.onboarding.v1"))).toBe("done");
    expect(problems).toEqual([]);
    await context.close();
  });
});
