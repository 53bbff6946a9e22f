// OCR in the browser build: a scanned PDF is recognised after import, but the browser has no OCR runtime, so
// nothing is queued, no question is asked, and the reader's badge says OCR is for the desktop client.
import { afterEach, describe, expect, it } from "vitest";
import type { BrowserContext } from "playwright-core";
import { join, resolve } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles } from "./harness";

const SCAN = join(resolve(import.meta.dirname, "..", "formats", "fixtures", "pdf"), "scanned.pdf");
const TEXT = join(resolve(import.meta.dirname, "..", "formats", "fixtures", "pdf"), "plain45.pdf");

describe("OCR in a browser", () => {
  const served = useServedPage();
  let context: BrowserContext | undefined;
  afterEach(async () => {
    await context?.close();
  });

  it("flags the scan, queues nothing and marks the book as unavailable for OCR", async () => {
    const shelf = await openEmptyShelf(served);
    context = shelf.context;
    const { page, problems } = shelf;
    const dialogs: string[] = [];
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      void d.dismiss();
    });
    await chooseShelfFiles(page, [SCAN, TEXT]);
    await expect.poll(() => page.locator('[data-testid="shelf-book"]').count(), { timeout: 20_000 }).toBe(2);
    const flags = () =>
      page.evaluate(() =>
        Object.keys(localStorage)
          .filter((k) => k.startsWith("qm.scan."))
          .map((k) => localStorage.getItem(k))
          .sort(),
      );
    await expect.poll(flags, { timeout: 20_000 }).toEqual(["0", "1"]);
    expect(await page.locator(".ocr-toast").count()).toBe(0);

    await page.locator('[data-testid="shelf-book"]', { hasText: "scanned" }).click();
    const badge = page.locator(".rd-top .scan-badge");
    await badge.waitFor();
    expect(await badge.evaluate((el) => [el.tagName, el.className, el.textContent, el.getAttribute("title")])).toEqual([
      "SPAN",
      "scan-badge muted",
      "扫描版",
      "浏览器版没有本地 OCR 运行时，请使用桌面客户端",
    ]);
    await page.waitForSelector('.flip-root[data-phase="idle"] .flip-front canvas');
    expect(await page.locator(".ocr-guide").count()).toBe(0);
    expect(dialogs).toEqual([]);
    expect(problems).toEqual([]);
  });
});
