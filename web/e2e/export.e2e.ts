import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openEmptyShelf, shot, useServedPage } from "./harness";

// 2026-03-07 09:05 in Shanghai
const AT = Date.UTC(2026, 2, 7, 1, 5);
const MIN = 60_000;

/** A backup file from another machine: one book (its file elsewhere), two marks, a bookmark, a session. */
function backupFile(): string {
  const book = {
    id: "bk-export", title: "夜航<船>", author: "张岱", format: "txt", size: 100, pageCount: 10, cover: null, addedAt: AT,
    lastReadAt: AT, sourceRef: "/home/someone/books/夜航船.txt",
  };
  const mark = (id: string, minutes: number, extra: object) => ({
    id, bookId: book.id, blockIdx: 4, start: 0, end: 2, text: "", color: "yellow", note: "", createdAt: AT + minutes * MIN, ...extra,
  });
  const backup = {
    app: "Quillmar",
    format: 1,
    exportedAt: AT,
    appVersion: "0.1.0",
    data: {
      books: [book],
      progress: [{ bookId: book.id, page: 4, ratio: 0.5, updatedAt: AT }],
      bookmarks: [{ id: "bm1", bookId: book.id, page: 2, label: "", createdAt: AT + 3 * MIN }],
      marks: [mark("m1", 1, { text: "天下学问，惟夜航船中最难对付", note: "名句" }), mark("m2", 2, { text: "# 不是标题", color: "green", chapter: "<b>卷一</b>" })],
      settings: {},
      shares: [],
      cards: [],
      readingSessions: [{ bookId: book.id, startedAt: AT, durationSec: 60 }],
    },
  };
  const dir = mkdtempSync(join(tmpdir(), "qm-export-"));
  const path = join(dir, "backup.json");
  writeFileSync(path, JSON.stringify(backup));
  return path;
}

describe("export dialog in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];

  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served));
  });
  afterEach(async () => {
    await context?.close();
  });

  const dialog = () => page.locator('[role="dialog"][aria-label="导出笔记"]');

  async function openFromToolbox() {
    await page.click('[data-testid="nav-toolbox"]');
    await page.click('[data-testid="toolbox-export"]');
    await dialog().waitFor();
  }

  it("restores a backup (kept after the reload), previews one book live, downloads Markdown and the backup, prints", async () => {
    // restore from the toolbox's dialog: confirm, reload, and the book is on the shelf afterwards
    await openFromToolbox();
    expect(await page.textContent('[data-testid="exp-counts"]')).toBe("0 本书 · 划线 0（笔记 0）· 书签 0");
    page.once("dialog", (d) => void d.accept());
    const chooser = page.waitForEvent("filechooser");
    await page.click('[data-testid="exp-backup-restore"]');
    const reloaded = page.waitForEvent("load");
    await (await chooser).setFiles(backupFile());
    await expect.poll(() => page.textContent('[data-testid="exp-backup-msg"]').catch(() => "")).toBe("恢复成功，正在刷新…");
    await reloaded;
    await page.waitForSelector('[data-testid="shelf-book"]');
    expect(await page.getAttribute('[data-testid="shelf-book"]', "data-book-title")).toBe("夜航<船>");

    // the book's own dialog from its context menu
    await page.click('[data-testid="shelf-book"]', { button: "right" });
    await page.click('[role="menuitem"]:has-text("导出本书批注")');
    await dialog().waitFor();
    expect(await page.textContent('[data-testid="exp-scope"]')).toBe("范围：仅《夜航<船>》");
    expect(await page.textContent('[data-testid="exp-counts"]')).toBe("1 本书 · 划线 2（笔记 1）· 书签 1");
    const preview = page.locator('[data-testid="exp-preview"]');
    expect(await preview.textContent()).toContain('【划线·绿色·<b>卷一</b>】"\\# 不是标题"');
    await page.click('.export-panel .seg-btn:has-text("HTML")');
    await page.waitForSelector(".exp-paper .chip.green");
    expect(await page.locator(".exp-paper .chip.green").textContent()).toBe("划线·绿色·<b>卷一</b>");
    expect(await page.locator(".exp-paper b").count()).toBe(0);
    expect(await page.isVisible('[data-testid="exp-print-options"]')).toBe(true);
    await page.screenshot({ path: join(tmpdir(), "qm-export-dialog.png") });

    // Markdown download
    await page.click('.export-panel .seg-btn:has-text("Markdown")');
    const download = page.waitForEvent("download");
    await page.click('[data-testid="exp-export"]');
    const md = await download;
    expect(md.suggestedFilename()).toMatch(/^Quillmar批注-\d{8}\.md$/);
    const text = readFileSync((await md.path())!, "utf8");
    expect(text).toContain("## 《夜航<船>》 — 张岱");
    expect(text).toContain("- 第 3 页：(未命名)");
    expect(await dialog().count()).toBe(0);

    // the full backup downloads as JSON with the restored records
    await openFromToolbox();
    const backupDownload = page.waitForEvent("download");
    await page.click('[data-testid="exp-backup-export"]');
    const backup = await backupDownload;
    expect(backup.suggestedFilename()).toMatch(/^quillmar-backup-\d{4}-\d{2}-\d{2}\.json$/);
    const saved = JSON.parse(readFileSync((await backup.path())!, "utf8"));
    expect(saved.data.marks.map((m: { id: string }) => m.id)).toEqual(["m1", "m2"]);
    // a path from another machine was not taken over
    expect(saved.data.books[0].sourceRef).toBe("bk-export");
    expect(await page.textContent('[data-testid="exp-backup-msg"]')).toBe("已导出完整备份（书架 / 进度 / 笔记 / 高亮 / 设置）。");

    // print: a window titled after the one book, and the dialog closes
    await page.click('.exp-mask', { position: { x: 5, y: 5 } });
    await page.click('[data-testid="shelf-book"]', { button: "right" });
    await page.click('[role="menuitem"]:has-text("导出本书批注")');
    await page.evaluate(() => {
      const open = window.open.bind(window);
      window.open = (...args: Parameters<typeof window.open>) => {
        const w = open(...args);
        if (w) w.print = () => undefined;
        return w;
      };
    });
    await page.click('.export-panel .seg-btn:has-text("PDF(打印)")');
    const popup = page.waitForEvent("popup");
    await page.click('[data-testid="exp-export"]');
    const win = await popup;
    await expect.poll(() => win.title()).toBe("《夜航<船>》批注 · 张岱");
    expect(await win.locator(".mark-item").count()).toBe(2);
    expect(await dialog().count()).toBe(0);
    expect(problems).toEqual([]);
  });
  it("platform tab: the 小红书 post of one book in the draft editor, kept across a reload and stored in the drafts box", async () => {
    await openFromToolbox();
    page.once("dialog", (d) => void d.accept());
    const chooser = page.waitForEvent("filechooser");
    await page.click('[data-testid="exp-backup-restore"]');
    const reloaded = page.waitForEvent("load");
    await (await chooser).setFiles(backupFile());
    await reloaded;
    await page.waitForSelector('[data-testid="shelf-book"]');

    const openPlatformTab = async () => {
      await page.click('[data-testid="shelf-book"]', { button: "right" });
      await page.click('[role="menuitem"]:has-text("导出本书批注")');
      await dialog().getByRole("tab", { name: "平台模板" }).click();
      await page.waitForSelector('[data-testid="exp-platform"]');
    };
    await openPlatformTab();
    const post = page.locator('[data-testid="exp-platform"]');
    expect(await post.locator(".de-pre").innerText()).toMatch(/^📚 《夜航<船>》读书笔记\n\n作者：张岱\n共摘录 2 条划线/);
    // tags typed key by key, commas included, reach the post while it is unedited
    const tags = post.getByTestId("exp-post-tags");
    await tags.fill("");
    await tags.pressSequentially("书摘，夜读");
    expect(await tags.inputValue()).toBe("书摘，夜读");
    await expect.poll(() => post.locator(".de-pre").innerText(), { timeout: 10_000 }).toMatch(/\n#书摘 #夜读$/);
    await post.getByRole("tab", { name: "编辑" }).click();
    await post.locator(".de-area").fill("我的开头\n\n天下学问，惟夜航船中最难对付");
    await post.getByText("已自动保存").waitFor();
    await shot(page, "export-platform-draft");

    await page.reload();
    await page.waitForSelector('[data-testid="shelf-book"]');
    await openPlatformTab();
    await post.getByText("已恢复上次编辑的草稿；如需按当前设置重排，点下方「重新生成」。").waitFor();
    expect(await post.locator(".de-pre").innerText()).toBe("我的开头\n\n天下学问，惟夜航船中最难对付");
    await post.getByRole("button", { name: "存入草稿箱" }).click();
    expect(await page.textContent('.export-panel .exp-msg')).toBe("已存入草稿箱（设置 → 发布草稿箱）");
    const drafts = await page.evaluate(() => JSON.parse(localStorage.getItem("qm.drafts") ?? "[]"));
    expect(drafts).toEqual([expect.objectContaining({ platform: "xiaohongshu", title: "夜航<船>", bookId: "bk-export", text: "我的开头\n\n天下学问，惟夜航船中最难对付", status: "draft" })]);

    // a picture for the long article: a marker joins the post, the picture opens in the lightbox over the dialog
    const article = dialog().locator('[data-testid="long-article"]');
    const png = join(mkdtempSync(join(tmpdir(), "qm-article-")), "pic.png");
    writeFileSync(png, Buffer.from(await page.evaluate(() => {
      const c = document.createElement("canvas");
      c.width = 600;
      c.height = 400;
      const g = c.getContext("2d")!;
      g.fillStyle = "#0f766e";
      g.fillRect(0, 0, 600, 400);
      return c.toDataURL("image/png").split(",")[1];
    }), "base64"));
    await article.locator('input[type="file"]').setInputFiles(png);
    await article.getByText("（标记 1 / 图 1）", { exact: false }).waitFor();
    expect(await post.locator(".de-area").inputValue()).toBe("我的开头\n\n天下学问，惟夜航船中最难对付\n\n![图片]");
    await article.locator(".la-thumb").click();
    await page.locator(".lightbox-img").waitFor();
    await shot(page, "export-lightbox");
    await page.keyboard.press("Escape");
    await page.locator(".lightbox").waitFor({ state: "detached" });
    expect(await dialog().count()).toBe(1);
    const download = page.waitForEvent("download");
    await article.getByRole("button", { name: "生成长图文 PNG" }).click();
    const png2 = await download;
    expect(png2.suggestedFilename()).toMatch(/^quillmar-long-xiaohongshu-\d{4}-\d{2}-\d{2}\.png$/);
    if (process.env.QM_SHOTS) await png2.saveAs(join(process.env.QM_SHOTS, "export-long-article-image.png"));
    expect(await article.getByTestId("long-article-msg").innerText()).toMatch(/^长图文已生成（\d+px、3 块）$/);
    await shot(page, "export-long-article");
    expect(problems).toEqual([]);
  });
});