import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, chooseShelfFiles } from "./harness";

// A book the shelf has shown must be there after a reload that follows at once: the import of a large TXT,
// then a reload as soon as its card appears, many times over in one profile.
describe("an import survives an immediate reload", () => {
  const served = useServedPage();
  let dir = "";
  let book = "";

  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "qm-durable-"));
    book = join(dir, "大书.txt");
    const line = "Chapter 1. A long body of text that makes the file five million characters.\n";
    writeFileSync(book, line.repeat(Math.ceil(5_000_000 / line.length)));
  });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it("keeps every imported book across twenty import-then-reload runs", async () => {
    const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
    try {
      const page = await context.newPage();
      await page.goto(served.server.url);
      await page.waitForSelector('[data-testid="shelf-empty"]');
      const lost: number[] = [];
      for (let run = 1; run <= 20; run++) {
        await chooseShelfFiles(page, [book]);
        await page.waitForFunction((n) => document.querySelectorAll('[data-testid="shelf-book"]').length >= n, run);
        await page.reload();
        const shown = await page
          .waitForFunction((n) => document.querySelectorAll('[data-testid="shelf-book"]').length >= n, run, { timeout: 15_000 })
          .then(() => true, () => false);
        if (!shown) {
          lost.push(run);
          break;
        }
      }
      expect(lost).toEqual([]);
    } finally {
      await context.close();
    }
  }, 300_000);
});
