// The reader's views in Chromium: page-curl frame intervals (mean, p95, share over 26 ms) with the WebGL
// curl (SwiftShader) and with the CSS strips (no WebGL), at device pixel ratios 1 and 2, over the
// generated comic; and the strip's rendered pixels while a 300-page PDF scrolls by. The desktop window's
// twin: benchmarks/reader_views_desktop.mjs.
import { afterAll, beforeAll, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchBrowser, serveDist, SWIFTSHADER_WEBGL, type BrowserSession, type StaticServer, chooseShelfFiles } from "../harness";
// @ts-expect-error a plain script module shared with the desktop benchmark
import { CURL_FRAMES, frameStats, makeLongPdf, STRIP_SCROLL } from "../../../benchmarks/reader_views_probe.mjs";

const CBZ = resolve(import.meta.dirname, "..", "..", "formats", "comic", "fixtures", "book.cbz");
const TURNS = Number(process.env.QM_BENCH_TURNS ?? 12);
const PAGES = Number(process.env.QM_BENCH_PAGES ?? 300);

let server: StaticServer;
let dir = "";
beforeAll(async () => {
  server = await serveDist();
  dir = mkdtempSync(join(tmpdir(), "qm-views-bench-"));
});
afterAll(async () => {
  await server?.close();
  rmSync(dir, { recursive: true, force: true });
});

interface Probe {
  __qmTest?: { reader?: { setSettings(p: object): void; pageCount: number } };
}

async function openBook(browser: Browser, file: string, dpr: number): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 }, deviceScaleFactor: dpr });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('[data-testid="shelf-empty"]');
  await chooseShelfFiles(page, [file]);
  await page.locator('[data-testid="shelf-book"]').click();
  await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 60_000 });
  return page;
}

const run = (page: Page, body: string) => page.evaluate(`(async () => { ${body} })()`);

for (const [label, args] of [
  ["WebGL (SwiftShader)", SWIFTSHADER_WEBGL],
  ["no WebGL", ["--disable-webgl"]],
] as const)
  it(`curl frames in Chromium, ${label}`, async () => {
    let session: BrowserSession | undefined;
    try {
      session = await launchBrowser({ args: [...args] });
      for (const dpr of [1, 2]) {
        const page = await openBook(session.browser, CBZ, dpr);
        await page.evaluate(() => (window as unknown as Probe).__qmTest!.reader!.setSettings({ flipMode: "curl", comicMode: "single", comicDirection: "ltr" }));
        await page.waitForTimeout(500);
        const r = (await run(page, CURL_FRAMES(TURNS))) as { intervals: number[]; webgl: boolean; dpr: number };
        console.log(`curl, Chromium, ${label}, dpr ${r.dpr}${r.webgl ? ", WebGL" : ", strips"}: ${frameStats(r.intervals)}`);
        await page.context().close();
      }
    } finally {
      await session?.close();
    }
  });

it(`strip memory in Chromium after ${PAGES} PDF pages`, async () => {
  const file = join(dir, `长卷${PAGES}.pdf`);
  writeFileSync(file, makeLongPdf(PAGES));
  const session = await launchBrowser();
  try {
    for (const dpr of [1, 2]) {
      const page = await openBook(session.browser, file, dpr);
      await page.evaluate(() => (window as unknown as Probe).__qmTest!.reader!.setSettings({ pdfViewMode: "scroll" }));
      await page.waitForSelector(".strip-view .strip-view-page");
      const r = (await run(page, STRIP_SCROLL)) as { most: number; end: number; mounted: number; seconds: number };
      console.log(
        `strip, Chromium, dpr ${dpr}, ${PAGES} pages in ${r.seconds.toFixed(1)} s: at most ${(r.most / 1e6).toFixed(1)} Mpx kept (${((r.most * 4) / 2 ** 20).toFixed(0)} MiB), ${(r.end / 1e6).toFixed(1)} Mpx at the end, ${r.mounted} page canvases mounted`,
      );
      await page.context().close();
    }
  } finally {
    await session.close();
  }
}, 20 * 60_000); // 300 pages at two pixel ratios outlast the default five minutes on a busy machine
