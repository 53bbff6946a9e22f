// The feedback dialog in Chromium, reached from the settings page: a report saved on this device with its
// secrets scrubbed, kept across a reload, and exported as a text file; the vote and privacy tabs.
import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { openEmptyShelf, shot, useServedPage } from "./harness";

async function openFeedback(page: Page) {
  await page.getByTestId("settings-about").click();
  await page.getByTestId("settings-feedback").click();
  await page.getByRole("dialog", { name: "反馈与诊断" }).waitFor();
}

async function download(page: Page, button: string): Promise<{ name: string; text: string }> {
  const [file] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: button }).click()]);
  return { name: file.suggestedFilename(), text: readFileSync(await file.path(), "utf8") };
}

describe("the feedback dialog", () => {
  const served = useServedPage();

  it("saves a scrubbed report on this device and exports it as a text file", async () => {
    const { context, page, problems } = await openEmptyShelf(served);
    await page.goto(served.server.url + "?panel=settings");
    await openFeedback(page);
    // the settings page made way for the dialog
    expect(await page.getByTestId("settings-page").count()).toBe(0);

    await page.getByRole("button", { name: "建议" }).click();
    await page.getByPlaceholder("一句话描述").fill("希望支持竖排");
    await page.getByPlaceholder("发生了什么？期望是什么？").fill("日文书需要竖排，例如 C:\\Users\\me\\Books\\a.epub");
    await page.getByPlaceholder("邮箱 / 微信").fill("reader@example.com");
    await page.getByText("问题报告预览（自动附带版本 / 系统 / 脱敏日志）").click();
    expect(await page.getByTestId("fb-preview").innerText()).toContain("应用版本：0.2.64\n系统：Linux");
    await shot(page, "feedback-form");
    await page.getByRole("button", { name: "保存反馈" }).click();
    await page.getByText("已保存到本机（本环境未接入反馈服务，可点「导出反馈」自行发送）").waitFor();
    await page.getByText("本机反馈记录（1）").waitFor();
    expect(await page.getByPlaceholder("一句话描述").inputValue()).toBe("");
    await shot(page, "feedback-saved");

    await page.reload();
    await page.waitForSelector('[data-testid="shelf-empty"]');
    await page.goto(served.server.url + "?panel=settings");
    await openFeedback(page);
    await page.getByText("本机反馈记录（1）").waitFor();
    const all = await download(page, "导出全部反馈");
    expect(all.name).toBe("quillmar-feedback-all.txt");
    const lines = all.text.split("\n");
    expect(lines[0]).toMatch(/^--- .+ · feature$/);
    expect(lines.slice(1)).toEqual(["标题：希望支持竖排", "描述：日文书需要竖排，例如 <path:a.epub>", "版本：0.2.64 / Linux"]);

    await page.getByRole("tab", { name: "需求投票" }).click();
    await page.getByTestId("fb-proposal").first().getByRole("button", { name: "投票" }).click();
    await page.getByRole("button", { name: "已投" }).waitFor();
    await shot(page, "feedback-vote");
    await page.getByRole("tab", { name: "隐私与更新" }).click();
    await page.getByTestId("fb-update").waitFor();
    await shot(page, "feedback-privacy");
    const diagnostics = await download(page, "导出诊断包");
    expect(diagnostics.name).toBe("quillmar-diagnostics.json");
    expect(JSON.parse(diagnostics.text)).toMatchObject({ appVersion: "0.2.64", os: "linux" });

    await page.mouse.click(10, 790);
    expect(await page.getByRole("dialog", { name: "反馈与诊断" }).count()).toBe(0);
    expect(problems).toEqual([]);
    await context.close();
  });
});
