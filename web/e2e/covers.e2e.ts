import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { IncomingMessage, ServerResponse } from "node:http";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { openEmptyShelf, useServedPage, chooseShelfFiles } from "./harness";

// A stand-in of the Open Library search and covers services beside the page: one result for "雪国" whose
// cover is a real picture.
const PICTURE = readFileSync(resolve(import.meta.dirname, "..", "public", "icons", "apple-touch-icon-180.png"));
const asked: string[] = [];

function fakeOpenLibrary(req: IncomingMessage, res: ServerResponse): boolean {
  const url = new URL(req.url ?? "/", "http://x");
  if (url.pathname === "/search.json") {
    asked.push(`search:${url.searchParams.get("title")}:${req.headers.referer ?? ""}`);
    const docs = url.searchParams.get("title") === "雪国" ? [{ title: "雪国" }, { cover_i: 7 }] : [];
    res.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify({ docs }));
    return true;
  }
  if (url.pathname === "/b/id/7-L.jpg") {
    asked.push("image:7");
    res.writeHead(200, { "Content-Type": "image/jpeg" }).end(PICTURE);
    return true;
  }
  return false;
}

type CoverProbe = { __qmTest: { repo: { listBooks(): { cover: string | null }[] } } };

describe("network covers in Chromium", () => {
  const served = useServedPage({ routes: [fakeOpenLibrary] });
  let dir = "";
  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "qm-covers-"));
    writeFileSync(join(dir, "雪国.txt"), "国境长长的隧道，穿过去就是雪国。\n".repeat(50));
  });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it("fills a missing cover from the service once the switch is on, as an inline image, and only once", async () => {
    const origin = served.server.url.replace(/\/$/, "");
    const { context, page, problems } = await openEmptyShelf(served, {
      content: `localStorage.setItem("qm.cover.searchOrigin", ${JSON.stringify(origin)}); localStorage.setItem("qm.cover.imageOrigin", ${JSON.stringify(origin)});`,
    });
    try {
      await chooseShelfFiles(page, join(dir, "雪国.txt"));
      await page.waitForSelector('[data-testid="shelf-book"]');
      expect(await page.locator('[data-testid="shelf-book"] img').count()).toBe(0);
      expect(asked).toEqual([]);

      await page.click('[data-testid="nav-toolbox"]');
      const item = page.locator('[data-testid="toolbox-netcover"]');
      expect(await item.getAttribute("aria-checked")).toBe("false");
      await item.click();
      expect(await item.getAttribute("aria-checked")).toBe("true");
      const img = page.locator('[data-testid="shelf-book"] img');
      await img.waitFor({ timeout: 20_000 });
      // kept as an inline JPEG (a data URL), shown through an object URL of its bytes
      expect(await page.evaluate(() => (window as unknown as CoverProbe).__qmTest.repo.listBooks()[0]?.cover)).toMatch(/^data:image\/jpeg;base64,/);
      expect(await img.getAttribute("src")).toMatch(/^blob:/);
      // the picture fits 360 × 480 and is never enlarged
      await expect.poll(() => img.evaluate((el: HTMLImageElement) => (el.complete ? [el.naturalWidth, el.naturalHeight] : null))).toEqual([180, 180]);
      expect(asked).toEqual(["search:雪国:", "image:7"]);
      expect(await page.evaluate(() => localStorage.getItem("qm.cover.net"))).toBe("1");

      // after a reload the switch is still on and the book is not looked up again
      await page.reload();
      await page.waitForSelector('[data-testid="shelf-book"] img');
      await page.click('[data-testid="nav-toolbox"]');
      expect(await page.getAttribute('[data-testid="toolbox-netcover"]', "aria-checked")).toBe("true");
      expect(asked).toEqual(["search:雪国:", "image:7"]);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  }, 60_000);
});
