// Notes to other tools in Chromium: the Obsidian tab's download route, and the Notion tab against a
// loopback stand-in, once answering CORS preflights (as a relay would) and once not (as Notion's own
// API does not, where a browser page cannot reach it and says so).
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import type { BrowserContext, Download, Page } from "playwright-core";
import { startFakeNotion, type FakeNotion } from "../notes/notion/fakeNotion";
import { frontMatter, parseYamlDocuments } from "../notes/obsidian/yamlCheck";
import { openEmptyShelf, useServedPage } from "./harness";

const TOKEN = "secret_chromium_token_0123456789";
const PAGE = "0123456789abcdef0123456789abcdef";
const AT = Date.UTC(2026, 2, 7, 1, 5);

describe("notes to other tools in Chromium", () => {
  const served = useServedPage();
  let context: BrowserContext;
  let page: Page;
  let problems: string[];
  let withCors: FakeNotion;
  let without: FakeNotion;

  beforeAll(async () => {
    withCors = await startFakeNotion({ token: TOKEN, pages: [PAGE], cors: true, ownerName: "小林" });
    without = await startFakeNotion({ token: TOKEN, pages: [PAGE] });
  });
  afterAll(async () => {
    await withCors?.close();
    await without?.close();
  });
  beforeEach(async () => {
    ({ context, page, problems } = await openEmptyShelf(served));
    await page.evaluate((at) => {
      type Repo = { upsertBook(b: unknown): void; addMark(m: unknown): void };
      const repo = (window as unknown as { __qmTest: { repo: Repo } }).__qmTest.repo;
      repo.upsertBook({ id: "b1", title: '带"引号"的: 书', author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: at, lastReadAt: null, sourceRef: "b1" });
      repo.addMark({ id: "m1", bookId: "b1", blockIdx: 2, start: 0, end: 2, text: "一句", color: "yellow", note: "想法", createdAt: at, chapter: "第一章" });
      repo.addMark({ id: "m2", bookId: "b1", blockIdx: 5, start: 0, end: 2, text: "两句", color: "green", note: "", createdAt: at + 60_000 });
    }, AT);
    await page.click('[data-testid="nav-toolbox"]');
    await page.click('[data-testid="toolbox-export"]');
    await page.locator('[role="dialog"][aria-label="导出笔记"]').waitFor();
  });
  afterEach(async () => {
    await context?.close();
    withCors.requests.length = 0;
    without.requests.length = 0;
  });

  it("Obsidian: each note downloads on its own; its front matter parses back to the title", async () => {
    await page.click('[role="tab"]:has-text("Obsidian")');
    await page.waitForSelector('[data-testid="obs-files"]');
    const downloads: Download[] = [];
    page.on("download", (d) => void downloads.push(d));
    await page.click('[data-testid="obs-download"]');
    expect(await page.textContent('[data-testid="obs-msg"]')).toBe("已生成 2 个文件（逐一下载），请放入你的 vault");
    await expect.poll(() => downloads.length).toBe(2);
    expect(downloads.map((d) => d.suggestedFilename()).sort()).toEqual(["Quillmar-带_引号_的_ 书.md", "Quillmar-批注-带_引号_的_ 书-批注.md"].sort());
    const note = readFileSync((await downloads.find((d) => d.suggestedFilename().includes("批注"))!.path())!, "utf8");
    const [fm] = parseYamlDocuments([frontMatter(note)]) as { book: string }[];
    expect(fm.book).toBe('带"引号"的: 书');
    expect(note).toContain("归属：[[带_引号_的_ 书|带\"引号\"的: 书]]");
    expect(problems).toEqual([]);
  });

  it("Notion through a stand-in that answers preflights: the token is checked, pages pushed, and the token is never in local storage", async () => {
    await page.evaluate((base) => localStorage.setItem("qm.export.notion.api", base), withCors.base);
    await page.click('[role="tab"]:has-text("Notion")');
    await page.fill('[data-testid="notion-token"]', TOKEN);
    await page.fill('[data-testid="notion-parent"]', PAGE);
    await page.click('[data-testid="notion-verify"]');
    await expect.poll(() => page.textContent('[data-testid="notion-check"]')).toBe("✓ Token 有效（小林）");
    await page.click('[data-testid="notion-push"]');
    await expect.poll(() => page.textContent('[data-testid="notion-msg"]')).toBe("✓ 完成：新建 2 个页面");
    expect(withCors.created.map((p) => Object.keys(p.properties))).toEqual([["title"], ["title"]]);
    expect(withCors.violations).toEqual([]);
    const stored = await page.evaluate(() => Object.keys(localStorage).map((k) => localStorage.getItem(k)).join("\n"));
    expect(stored).not.toContain(TOKEN);
    // the token survives a reopening, from the encrypted secret store
    await page.reload();
    await page.click('[data-testid="nav-toolbox"]');
    await page.click('[data-testid="toolbox-export"]');
    await page.click('[role="tab"]:has-text("Notion")');
    await expect.poll(() => page.inputValue('[data-testid="notion-token"]')).toBe(TOKEN);
    expect(await page.inputValue('[data-testid="notion-parent"]')).toBe(PAGE);
  });

  it("Notion's own kind of API (no preflight answer) cannot be reached from a browser page: every page fails and says why", async () => {
    await page.evaluate((base) => localStorage.setItem("qm.export.notion.api", base), without.base);
    await page.click('[role="tab"]:has-text("Notion")');
    await page.fill('[data-testid="notion-token"]', TOKEN);
    await page.fill('[data-testid="notion-parent"]', PAGE);
    await page.click('[data-testid="notion-push"]');
    await expect.poll(() => page.textContent('[data-testid="notion-msg"]')).toMatch(/^部分成功：成功 0，失败 2。第 1 条：.+（浏览器可能因跨域限制无法直接访问 Notion，请在桌面端使用）；第 2 条：/);
    expect(without.created).toEqual([]);
  });
});
