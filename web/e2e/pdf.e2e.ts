// PDF books in Chromium through the app's own opener and bundled pdf.js data: pages render sharp and
// white, dark pages recolour paper and ink, a search hit's rectangle lies on its glyphs, a Chinese PDF
// with a non-embedded font shows its glyphs, the outline leads to the right pages, and a two-column page
// reflows in reading order.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { useServedPage, watchProblems } from "./harness";
import type { PdfApi } from "./pages/pdf/main";

declare const window: { qm: PdfApi };
const FIXTURES = resolve(import.meta.dirname, "..", "formats", "fixtures", "pdf");

/** Serves the committed PDF fixtures under /fixtures/. */
const fixtures = (req: { url?: string }, res: { writeHead(s: number, h: Record<string, string>): { end(b: Buffer): void } }) => {
  const m = /^\/fixtures\/([\w-]+\.pdf)$/.exec(req.url ?? "");
  if (!m) return false;
  res.writeHead(200, { "Content-Type": "application/pdf" }).end(readFileSync(join(FIXTURES, m[1])));
  return true;
};

describe("PDF books in Chromium", () => {
  const served = useServedPage({ testPage: "pdf", routes: [fixtures as never] });
  let problems: string[];
  beforeAll(async () => {
    problems = watchProblems(served.session.page);
    await served.session.page.goto(served.server.url);
    await served.session.page.waitForFunction(() => document.title === "pdf ready");
  });

  it("renders a page fitted into its box, light and dark, and highlights a search hit on its glyphs", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const book = await qm.open("outline.pdf");
      const light = await book.render(0, 400, 600, 2);
      const dark = await book.render(0, 400, 600, 2, { pdfDark: true });
      const again = await book.render(0, 400, 600, 2);
      const [hit] = await book.search("Departure");
      const rects = book.markRects(0, 400, 600, { blockIdx: 0, start: hit.start, end: hit.end });
      const css = rects[0];
      const dev = { x: css.x * 2, y: css.y * 2, w: css.w * 2, h: css.h * 2 };
      const beside = { x: dev.x, y: dev.y + dev.h * 3, w: dev.w, h: dev.h };
      const point = book.hitTest(0, 400, 600, css.x + css.w / 2, css.y + css.h / 2);
      const out = {
        size: [light.width, light.height],
        lightCorner: qm.pixel(light, 2, 2),
        darkCorner: qm.pixel(dark, 2, 2),
        cached: again === light,
        hitInk: qm.inked(light, dev),
        besideInk: qm.inked(light, beside),
        darkInk: qm.inked(dark, dev, true),
        point: point && book.textOfRange({ blockIdx: 0, start: point.offset - 1, end: point.offset + 1 }),
        cacheBytes: book.renderCache.bytes,
      };
      book.destroy();
      return out;
    });
    // a Letter page fitted into 400 × 600 CSS px at ratio 2: width-bound
    expect(r.size).toEqual([800, 1035]);
    expect(r.lightCorner).toEqual([255, 255, 255]);
    expect(r.darkCorner).toEqual([43, 41, 38]);
    expect(r.cached).toBe(true);
    expect(r.hitInk).toBeGreaterThan(0.1);
    expect(r.besideInk).toBeLessThan(0.02);
    expect(r.darkInk).toBeGreaterThan(0.1);
    expect(r.point).toMatch(/^[a-z]{2}$/);
    expect(r.cacheBytes).toBe(2 * 800 * 1035 * 4);
    expect(problems).toEqual([]);
  });

  it("shows the glyphs of a non-embedded Chinese font and never recolours a scan", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const cjk = await qm.open("cjk-cid.pdf");
      const page = await cjk.render(0, 595, 842, 1);
      const title = qm.inked(page, { x: 72, y: 842 - 760 - 16, w: 180, h: 18 });
      cjk.destroy();
      const scan = await qm.open("scanned.pdf");
      const dark = await scan.render(0, 400, 560, 1, { pdfDark: true });
      const out = { title, scanned: scan.isScanned, scanCorner: qm.pixel(dark, 1, 1) };
      scan.destroy();
      return out;
    });
    expect(r.title).toBeGreaterThan(0.1);
    expect(r.scanned).toBe(true);
    expect(r.scanCorner).toEqual([255, 255, 255]);
  });

  it("leads every outline entry to the page holding its heading", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const book = await qm.open("outline.pdf");
      const out: [string, number, boolean][] = [];
      const walk = async (list: typeof book.toc) => {
        for (const e of list) {
          const text = e.page > 0 ? await book.extractText(e.page - 1) : "";
          out.push([e.title, e.page, e.page === 0 || text.replace(/\s/g, "").includes(e.title.replace(/\s/g, ""))]);
          await walk(e.children);
        }
      };
      await walk(book.toc);
      book.destroy();
      return out;
    });
    expect(r.map(([t, p]) => [t, p])).toEqual([
      ["第一章 出发 Departure", 1],
      ["1.1 河边", 2],
      ["1.1.1 夜渡", 2],
      ["1.2 山路", 3],
      ["第二章 远方的城", 4],
      ["2.1 客栈", 4],
      ["无处可去", 0],
    ]);
    expect(r.every(([, , found]) => found)).toBe(true);
  });

  it("reflows a two-column page in reading order and paints it", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const pdf = await qm.open("two-column.pdf");
      const reflow = new qm.PdfReflowBook(pdf, "night");
      const empty = await reflow.build();
      const canvas = await reflow.render(0, 500, 700, 1, { fontFamily: '"Noto Serif CJK SC", serif' });
      const out = { empty, text: reflow.blocks[0].text, corner: qm.pixel(canvas, 1, 1), pages: reflow.pageCount };
      reflow.destroy();
      pdf.destroy();
      return out;
    });
    expect(r.empty).toBe(0);
    const order = [...r.text.matchAll(/(left|right) column line (\d+)/g)].map((m) => m[1] + m[2]);
    expect(order.slice(0, 2)).toEqual(["left1", "left2"]);
    expect(order.indexOf("right1")).toBe(10);
    expect(r.pages).toBeGreaterThan(0);
    expect(r.corner).not.toEqual([255, 255, 255]);
  });
});
