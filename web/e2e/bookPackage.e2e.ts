import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openEmptyShelf, useServedPage, chooseShelfFiles } from "./harness";

type Records = { bookId: string; id?: string; [k: string]: unknown }[];
interface RepoProbe {
  listBooks(): { id: string; title: string; sourceRef: string; size: number }[];
  listMarks(id: string): Records;
  listBookmarks(id: string): Records;
  getProgress(id: string): Record<string, unknown> | undefined;
}
type ProbeWindow = Window & { __qmTest: { repo: RepoProbe & Record<string, (...a: unknown[]) => unknown> } };

const TEXT = "第一章 春\n\n" + "春天来了，万物复苏。\n\n".repeat(300);

/** What a profile holds of its one book, without the ids and stamps that differ between libraries. */
async function snapshot(page: Page, id: string) {
  return page.evaluate((bookId) => {
    const repo = (window as unknown as ProbeWindow).__qmTest.repo;
    const strip = (r: Record<string, unknown>) => {
      const { bookId: _b, updatedAt: _u, syncVersion: _v, createdAt: _c, ...rest } = r;
      return rest;
    };
    const p = repo.getProgress(bookId);
    return {
      marks: repo.listMarks(bookId).map(strip),
      bookmarks: repo.listBookmarks(bookId).map(strip),
      progress: p ? { page: p.page, ratio: p.ratio, anchorBlockIdx: p.anchorBlockIdx, anchorOffset: p.anchorOffset } : null,
    };
  }, id);
}

describe("single-book package between two browser profiles", () => {
  const served = useServedPage();
  let dir = "";
  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "qm-package-"));
    writeFileSync(join(dir, "春之书.txt"), TEXT);
  });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it("exports a book with its annotations from one profile and imports it into two others", async () => {
    // profile A: the book, its progress, a bookmark and two marks
    const a = await openEmptyShelf(served);
    await chooseShelfFiles(a.page, join(dir, "春之书.txt"));
    await a.page.waitForSelector('[data-testid="shelf-book"]');
    const bookId = await a.page.evaluate(() => {
      const repo = (window as unknown as ProbeWindow).__qmTest.repo;
      const id = repo.listBooks()[0].id;
      repo.setProgress({ bookId: id, page: 2, ratio: 0.5, updatedAt: Date.now(), anchorBlockIdx: 20, anchorOffset: 3 });
      repo.setBookmarks([{ id: "bm_1", bookId: id, page: 1, label: "第 2 页", createdAt: 1_700_000_000_000 }]);
      repo.addMark({ id: "m_1", bookId: id, blockIdx: 2, start: 0, end: 4, text: "春天来了", color: "green", note: "开头", createdAt: 1_700_000_000_001 });
      repo.addMark({ id: "m_2", bookId: id, blockIdx: 4, start: 5, end: 9, text: "万物复苏", color: "yellow", note: "", createdAt: 1_700_000_000_002 });
      return id;
    });
    const original = await snapshot(a.page, bookId);

    await a.page.click('[data-testid="shelf-book"]', { button: "right" });
    await a.page.click('[role="menuitem"]:has-text("导出本书批注")');
    await a.page.waitForSelector('[data-testid="book-export"]');
    const withFile = a.page.waitForEvent("download");
    await a.page.click('[data-testid="book-export-with-file"]');
    const pkg = await withFile;
    expect(pkg.suggestedFilename()).toBe("春之书.quillmar.zip");
    const pkgPath = join(dir, "春之书.quillmar.zip");
    writeFileSync(pkgPath, readFileSync((await pkg.path())!));
    await expect.poll(() => a.page.textContent('[data-testid="book-export-msg"]')).toBe("已导出《春之书》ZIP：含书籍本体 + 2 条标注 + 阅读进度。");
    const marksOnly = a.page.waitForEvent("download");
    await a.page.click('[data-testid="book-export-marks-only"]');
    const small = await marksOnly;
    const smallPath = join(dir, "marks", "春之书.quillmar.zip");
    mkdirSync(join(dir, "marks"));
    writeFileSync(smallPath, readFileSync((await small.path())!));
    await expect.poll(() => a.page.textContent('[data-testid="book-export-msg"]')).toBe("已导出《春之书》标注包：2 条标注 + 阅读进度（不含书籍本体）。");
    expect(a.problems).toEqual([]);
    await a.context.close();

    // profile B: the package picked on the shelf; the page reloads once it is saved, and the book opens
    const b = await openEmptyShelf(served);
    const reloaded = b.page.waitForEvent("load");
    await chooseShelfFiles(b.page, pkgPath);
    await reloaded;
    await b.page.waitForSelector('[data-testid="shelf-book"]');
    expect(await b.page.getAttribute('[data-testid="shelf-book"]', "data-book-title")).toBe("春之书");
    const imported = await b.page.evaluate(() => (window as unknown as ProbeWindow).__qmTest.repo.listBooks()[0]);
    expect(imported.id).toMatch(/^bk_bk/);
    expect(imported.size).toBe(Buffer.byteLength(TEXT));
    expect(await snapshot(b.page, imported.id)).toEqual(original);
    await b.page.click('[data-testid="shelf-book"]');
    // the packed file opens: the reader lays the book out (its table of contents holds the first chapter)
    await b.page.waitForFunction(() => {
      const r = (window as unknown as { __qmTest: { reader?: { layoutComplete: boolean; toc(): { title: string }[] } } }).__qmTest.reader;
      return r?.layoutComplete && r.toc().some((e) => e.title.includes("第一章"));
    }, undefined, { timeout: 30_000 });
    expect(b.problems).toEqual([]);
    await b.context.close();

    // profile C: the annotations-only package through the export dialog's import button
    const c = await openEmptyShelf(served);
    await c.page.click('[data-testid="nav-toolbox"]');
    await c.page.click('[data-testid="toolbox-export"]');
    await c.page.waitForSelector('[data-testid="book-export"]');
    expect(await c.page.isDisabled('[data-testid="book-export-with-file"]')).toBe(true);
    const reloadedC = c.page.waitForEvent("load");
    const chooserC = c.page.waitForEvent("filechooser");
    await c.page.click('[data-testid="book-export-import"]');
    await (await chooserC).setFiles(smallPath);
    await expect.poll(() => c.page.textContent('[data-testid="book-export-msg"]').catch(() => "")).toBe("已导入《春之书》的 2 条标注与进度（该包不含书籍本体），正在刷新…");
    await reloadedC;
    await c.page.waitForSelector('[data-testid="shelf-book"]');
    const attached = await c.page.evaluate(() => (window as unknown as ProbeWindow).__qmTest.repo.listBooks()[0]);
    expect(attached).toMatchObject({ id: bookId, title: "春之书", sourceRef: "" });
    expect(await snapshot(c.page, bookId)).toEqual(original);
    expect(c.problems).toEqual([]);
    await c.context.close();
  }, 120_000);
});
