// The reader in Chromium: a TXT novel imported through the shelf opens, paints, turns by keys and clicks,
// selects by dragging, keeps its place across reloads and font changes, and keeps bookmarks and reading sessions.
// The 1200 × 800 window shows it as a two-page spread: the bottom bar reads "1-2", turns move by two pages.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, openEmptyShelf, chooseShelfFiles } from "./harness";
import { makeNovel } from "./pages/formats/novel";
import { READER_CHROME_FACES, faceName } from "../reader/view/chromeFaces";

interface ReaderProbe {
  page: number;
  pageCount: number;
  applied: string | null;
  layoutComplete: boolean;
  lineAtPage(p: number): { blockIdx: number; offset: number } | null;
  pageOfLine(a: { blockIdx: number; offset: number }): number;
  setSettings(patch: Record<string, unknown>): void;
  setPage(p: number): void;
}
type ProbeWindow = Window & { __qmTest?: { reader?: ReaderProbe; sessions(): { bookId: string; durationSec: number }[] } };

let dir = "";
let novel = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-reader-"));
  novel = join(dir, "长夜.txt");
  writeFileSync(novel, makeNovel(60_000, 12));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("reading a book in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    // the quickest turns (200 ms): the turn speed is read once when the page loads
    ({ context, page, problems } = await openEmptyShelf(served, () => localStorage.setItem("qm.flip.speed.v2", "100")));
    await chooseShelfFiles(page, [novel]);
    await page.waitForSelector('[data-testid="shelf-book"]');
  });
  afterEach(async () => {
    await context?.close();
  });

  const probe = () => page.evaluate(() => {
    const r = (window as ProbeWindow).__qmTest?.reader;
    return r ? { page: r.page, pageCount: r.pageCount, applied: r.applied, layoutComplete: r.layoutComplete } : null;
  });
  const label = () => page.textContent(".rd-page-no");
  const idle = () => page.waitForSelector('.spread-root[data-phase="idle"]');
  /** The bottom bar's page numbers of the spread showing page `p` (not the book's last page). */
  const spreadLabel = (p: number) => `${p - (p % 2) + 1}-${p - (p % 2) + 2}`;

  async function openBook() {
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(".sp-left .sp-canvas");
    await idle();
    await expect.poll(async () => (await probe())?.layoutComplete, { timeout: 20_000 }).toBe(true);
  }

  async function turnTo(target: number) {
    await page.evaluate((t) => (window as ProbeWindow).__qmTest!.reader!.setPage(t), target);
    await expect.poll(label, { timeout: 5000 }).toBe(spreadLabel(target));
    await idle();
  }

  it("opens, paints the first page, and turns by keys, click and drag", async () => {
    await openBook();
    expect(await page.locator(".rd-opening").count()).toBe(0);
    const inked = await page.$eval(".sp-left .sp-canvas", (c) => {
      const canvas = c as HTMLCanvasElement;
      const ctx = canvas.getContext("2d")!;
      const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
      const [r, g, b] = [data[0], data[1], data[2]];
      let differ = 0;
      for (let i = 0; i < data.length; i += 4) if (Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) + Math.abs(data[i + 2] - b) > 30) differ++;
      return differ / (data.length / 4);
    });
    expect(inked).toBeGreaterThan(0.01);
    const count = (await probe())!.pageCount;
    expect(count).toBeGreaterThan(20);
    expect(await page.textContent(".rd-page-count")).toBe(`/ ${count}`);
    expect(await page.textContent(".rd-title-sub")).toContain(`${count} 页`);

    const last = count - 1 - ((count - 1) % 2);
    const end = last + 1 < count ? spreadLabel(last) : String(last + 1);
    for (const [key, expected] of [["ArrowRight", "3-4"], ["PageDown", "5-6"], [" ", "7-8"], ["ArrowLeft", "5-6"], ["End", end], ["Home", "1-2"]] as const) {
      await page.keyboard.press(key === " " ? "Space" : key);
      await expect.poll(label, { timeout: 5000 }).toBe(expected);
      await idle();
    }

    await page.keyboard.press("ArrowRight");
    await expect.poll(label, { timeout: 5000 }).toBe("3-4");
    await idle();
    // a click in the left page turns back
    const stage = (await page.locator(".spread").boundingBox())!;
    await page.mouse.click(stage.x + stage.width * 0.1, stage.y + stage.height / 2);
    await expect.poll(label, { timeout: 5000 }).toBe("1-2");
    await idle();

    // another reading theme repaints the shown page at once, without a new layout
    const layoutBefore = (await probe())!.applied;
    await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setSettings({ readerTheme: "beansGreen" }));
    const corner = () =>
      page.$eval(".sp-left .sp-canvas", (c) => {
        const [r, g, b] = (c as HTMLCanvasElement).getContext("2d")!.getImageData(2, 2, 1, 1).data;
        return "#" + [r, g, b].map((v) => v.toString(16).padStart(2, "0")).join("");
      });
    await expect.poll(corner, { timeout: 5000 }).toBe("#c7edcc");
    expect((await probe())!.applied).toBe(layoutBefore);
    expect(await page.getAttribute(".reader", "data-theme")).toBe("beansGreen");
    expect(await page.getAttribute('meta[name="theme-color"]', "content")).toBe("#c7edcc");

    // on a desktop a drag over the text selects it instead of turning (the view's own drag turns are
    // checked in flip.e2e.ts); Escape drops the selection and leaves the reader open
    const right = (await page.locator(".sp-right").boundingBox())!;
    const y = right.y + right.height / 2;
    await page.mouse.move(right.x + right.width * 0.8, y);
    await page.mouse.down();
    await page.mouse.move(right.x + right.width * 0.4, y, { steps: 10 });
    await page.mouse.up();
    await page.waitForSelector(".sel-toolbar");
    await idle();
    expect(await label()).toBe("1-2");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".sel-toolbar").count()).toBe(0);
    expect(await page.locator(".reader").count()).toBe(1);
    expect(problems).toEqual([]);
  });

  it("keeps the place across a reload (also straight after a turn) and across a font-size change", async () => {
    await openBook();
    await turnTo(6);
    await page.waitForTimeout(2000);
    await page.reload();
    await page.click('[data-testid="shelf-book"]');
    await expect.poll(label, { timeout: 20_000 }).toBe("7-8");
    // the turn below is made once the reopened book is laid out: a page shown again when the layout
    // lands starts a new showing, which drops a turn still being prepared
    await expect.poll(async () => (await probe())!.layoutComplete, { timeout: 20_000 }).toBe(true);
    await idle();

    // a turn, and the window closes at once
    await page.keyboard.press("ArrowRight");
    await expect.poll(label, { timeout: 5000 }).toBe("9-10");
    await page.reload();
    await page.click('[data-testid="shelf-book"]');
    await expect.poll(label, { timeout: 20_000 }).toBe("9-10");
    await idle();

    // the same text stays on screen when the font grows
    const before = await probe();
    const anchor = await page.evaluate((p) => (window as ProbeWindow).__qmTest!.reader!.lineAtPage(p), before!.page);
    await page.evaluate(() => (window as ProbeWindow).__qmTest!.reader!.setSettings({ fontSize: 24 }));
    await expect.poll(async () => (await probe())!.applied).not.toBe(before!.applied);
    await idle();
    const after = (await probe())!;
    expect(after.pageCount).toBeGreaterThan(before!.pageCount);
    // on one of the two pages shown
    const shown = await page.evaluate((a) => (window as ProbeWindow).__qmTest!.reader!.pageOfLine(a!), anchor);
    expect(after.page % 2).toBe(0);
    expect([after.page, after.page + 1]).toContain(shown);
    expect(await label()).toBe(spreadLabel(after.page));
    expect(problems).toEqual([]);
  });

  it("adds, lists, jumps to and removes a bookmark, and records reading time", async () => {
    await openBook();
    // the bookmarks panel narrows the page area and with it the spread's pages: the book is laid out
    // again before the pages below are counted
    const wide = (await probe())!.applied;
    await page.click(".rd-bm-toggle");
    await expect.poll(async () => (await probe())!.applied, { timeout: 10_000 }).not.toBe(wide);
    await expect.poll(async () => (await probe())!.layoutComplete, { timeout: 20_000 }).toBe(true);
    await idle();
    await turnTo(4);
    await page.click("text=+ 添加当前页（第 5 页）");
    await expect.poll(() => page.locator(".bm-panel [title='跳到书签所在页']").count()).toBe(1);
    expect(await page.textContent(".bm-panel")).toContain("书签 · 1");
    expect(await page.textContent(".rd-bm-toggle")).toContain("1");
    await turnTo(9);
    await page.click(".bm-panel [title='跳到书签所在页']");
    await expect.poll(label, { timeout: 5000 }).toBe("5-6");
    await page.click(".bm-panel >> text=删除");
    await expect.poll(() => page.textContent(".bm-panel")).toContain("还没有书签。");

    // five seconds of reading, then back to the shelf: one session of at least 5 s
    await page.waitForTimeout(5600);
    const sessions = await page.evaluate(() => (window as ProbeWindow).__qmTest!.sessions());
    expect(sessions).toEqual([]);
    await page.click(".rd-back");
    await page.waitForSelector('[data-testid="shelf-book"]');
    const stored = await page.evaluate(() => (window as ProbeWindow).__qmTest!.sessions());
    expect(stored.length).toBe(1);
    expect(stored[0].durationSec).toBeGreaterThanOrEqual(5);
    expect(problems).toEqual([]);
  });

  it("zooms with Ctrl + wheel without turning, and goes back to page fit with 0", async () => {
    await openBook();
    const stage = (await page.locator(".spread").boundingBox())!;
    await page.mouse.move(stage.x + stage.width / 2, stage.y + stage.height / 2);
    await page.keyboard.down("Control");
    await page.mouse.wheel(0, -40);
    await page.keyboard.up("Control");
    await expect.poll(() => page.textContent(".rd-zoom-value")).toBe("112%");
    await idle();
    expect(await label()).toBe("1-2");
    await page.keyboard.press("0");
    await expect.poll(() => page.textContent(".rd-zoom-value")).toBe("适应");
    expect(await page.textContent(".reader-toast")).toBe("适应页面");
    await page.click("[aria-label='放大页面']");
    await expect.poll(() => page.textContent(".rd-zoom-value")).toBe("115%");
    expect(problems).toEqual([]);
  });

  it("finds every face of the page's font in the reader looked up already by the shelf or its warm-up", async () => {
    // the faces (weight, size, figures) of text in the body's font list that the page lays out now
    const faces = () =>
      page.evaluate(() => {
        const family = getComputedStyle(document.body).fontFamily;
        const out = new Set<string>();
        for (const el of document.querySelectorAll("body *")) {
          if (![...el.childNodes].some((n) => n.nodeType === 3 && n.textContent!.trim())) continue;
          const cs = getComputedStyle(el);
          if (cs.fontFamily !== family || !(el as HTMLElement).getClientRects().length) continue;
          out.add(`${cs.fontStyle === "normal" ? "" : cs.fontStyle + " "}${cs.fontWeight} ${cs.fontSize} ${cs.fontVariantNumeric}`);
        }
        return [...out];
      });
    const shelf = new Set(await faces());
    // the line the page area shows while the book opens, gone once its first page is drawn
    const opening = await page.evaluate(() => {
      const line = document.createElement("div");
      line.className = "rd-opening";
      line.textContent = "正在打开…";
      document.body.appendChild(line);
      const cs = getComputedStyle(line);
      const face = `${cs.fontWeight} ${cs.fontSize} ${cs.fontVariantNumeric}`;
      line.remove();
      return face;
    });
    await openBook();
    const warmed = new Set(READER_CHROME_FACES.map(faceName));
    expect([opening, ...(await faces())].filter((f) => !shelf.has(f) && !warmed.has(f))).toEqual([]);
  });

  it("shows the error screen for a book whose file is gone, and goes back", async () => {
    await page.evaluate(async () => {
      const req = indexedDB.open("quillmar");
      const db: IDBDatabase = await new Promise((ok, no) => {
        req.onsuccess = () => ok(req.result);
        req.onerror = () => no(req.error);
      });
      const tx = db.transaction("files", "readwrite");
      tx.objectStore("files").clear();
      await new Promise((ok) => (tx.oncomplete = ok));
      db.close();
    });
    await page.click('[data-testid="shelf-book"]');
    await page.waitForSelector(".reader-error");
    expect(await page.textContent(".reader-error")).toContain("书架里找不到这本书的文件本体");
    expect(await page.textContent(".re-note")).toBe("重新导入只替换《长夜》这一本，其他书不受影响，你的原文件也不会被改动。");
    await page.click(".reader-error >> text=返回书架");
    await page.waitForSelector('[data-testid="shelf-book"]');
  });
});
