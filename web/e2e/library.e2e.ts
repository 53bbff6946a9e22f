import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { openEmptyShelf, useServedPage, chooseShelfFiles } from "./harness";

// The TXT corpus of the formats folder when present; otherwise small stand-ins with the same names.
const CORPUS = resolve(import.meta.dirname, "..", "formats", "fixtures", "txt");
let scratch = "";
function fixture(name: string): string {
  if (existsSync(join(CORPUS, name))) return join(CORPUS, name);
  scratch ||= mkdtempSync(join(tmpdir(), "qm-shelf-"));
  const path = join(scratch, name);
  if (!existsSync(path)) writeFileSync(path, "第一章 开端\n\n" + name + "\n".repeat(3));
  return path;
}

describe("bookshelf import in Chromium", () => {
  const served = useServedPage();
  let problems: string[];
  let context: BrowserContext;
  let page: Page;

  beforeEach(async () => {
    // a fresh browser context per case: no books, no stored files, no service worker
    ({ context, page, problems } = await openEmptyShelf(served));
  });
  afterEach(async () => {
    await context?.close();
  });

  const cards = () => page.locator('[data-testid="shelf-book"]');

  async function pickFiles(paths: string[]) {
    await chooseShelfFiles(page, paths);
  }

  it("imports TXT books through the picker; the shelf shows them with covers, searches and removes", async () => {
    await pickFiles([fixture("novel-utf8.txt"), fixture("novel-gbk.txt"), fixture("trad-big5.txt")]);
    await expect.poll(() => cards().count()).toBe(3);
    expect(await page.textContent('[data-testid="shelf-count"]')).toBe("3 本");
    expect(await cards().evaluateAll((els) => els.map((e) => e.getAttribute("data-book-title")).sort())).toEqual([
      "novel-gbk",
      "novel-utf8",
      "trad-big5",
    ]);
    // generated covers with a palette background, the cleaned title and the TXT badge
    const cover = cards().first().locator(".cover-art.gen");
    expect(await cover.locator(".cg-badge").textContent()).toBe("TXT");
    expect(await cover.evaluate((el) => getComputedStyle(el).backgroundColor)).toMatch(/^rgb/);
    expect(await cover.evaluate((el) => getComputedStyle(el).aspectRatio)).toBe("3 / 4");

    await page.fill('[data-testid="nav-search"]', "BIG5");
    await expect.poll(() => cards().count()).toBe(1);
    expect(await page.textContent('[data-testid="shelf-count"]')).toBe("1 本");
    await page.fill('[data-testid="nav-search"]', "");
    await expect.poll(() => cards().count()).toBe(3);

    page.once("dialog", (d) => void d.accept());
    await page.click('[data-book-title="novel-gbk"]', { button: "right" });
    await page.click('.ctx-menu >> text=从书架移除');
    await expect.poll(() => cards().count()).toBe(2);
    expect(problems).toEqual([]);
  });

  it("refuses an empty file with a message naming it, and imports the rest of the batch", async () => {
    scratch ||= mkdtempSync(join(tmpdir(), "qm-shelf-"));
    const empty = join(scratch, "空文件.txt");
    writeFileSync(empty, "");
    const messages: string[] = [];
    page.on("dialog", (d) => {
      messages.push(d.message());
      void d.accept();
    });
    await pickFiles([empty, fixture("novel-utf8.txt")]);
    await expect.poll(() => cards().count()).toBe(1);
    await expect.poll(() => messages).toEqual(["以下 1 个文件未导入：\n「空文件.txt」这是一个空文件（0 字节），没有可阅读的内容。"]);
    expect(await cards().first().getAttribute("data-book-title")).toBe("novel-utf8");
  });

  it("keeps imported books across a reload", async () => {
    await pickFiles([fixture("novel-utf8.txt")]);
    await expect.poll(() => cards().count()).toBe(1);
    await page.waitForTimeout(900); // the store persists shortly after a write
    await page.reload();
    await expect.poll(() => cards().count()).toBe(1);
    expect(await page.locator(".card-broken").count()).toBe(0);
  });

  it("a picker closed without a choice settles about 600 ms after focus returns", async () => {
    const chooser = page.waitForEvent("filechooser");
    await page.click('[data-testid="shelf-dropzone"]');
    await chooser;
    expect(await page.textContent('[data-testid="shelf-dropzone"]')).toBe("导入中…");
    const t0 = Date.now();
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await page.waitForFunction(() => document.querySelector('[data-testid="shelf-dropzone"]')?.textContent !== "导入中…");
    expect(Date.now() - t0).toBeGreaterThanOrEqual(550);
    expect(await cards().count()).toBe(0);
  });

  it("imports files dropped on the window and only shows the overlay for file drags", async () => {
    await page.evaluate(() => {
      const text = new DataTransfer();
      text.setData("text/plain", "hello");
      window.dispatchEvent(new DragEvent("dragenter", { dataTransfer: text }));
    });
    expect(await page.locator(".drop-overlay").count()).toBe(0);
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(["第一章\n\n正文"], "掉落的书.txt", { type: "text/plain" }));
      document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: dt, bubbles: true }));
      document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: dt, bubbles: true }));
      document.body.dispatchEvent(new DragEvent("dragleave", { dataTransfer: dt, bubbles: true }));
    });
    await page.waitForSelector(".drop-overlay");
    expect(await page.textContent(".drop-box")).toContain("松手即可导入");
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(["第一章\n\n正文"], "掉落的书.txt", { type: "text/plain" }));
      document.querySelector(".drop-overlay")!.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    });
    await expect.poll(() => cards().count()).toBe(1);
    expect(await cards().first().getAttribute("data-book-title")).toBe("掉落的书");
    expect(await page.locator(".drop-overlay").count()).toBe(0);
  });
});
