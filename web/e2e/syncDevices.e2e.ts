// Two devices of one account in Chromium: two browser contexts (separate storage, separate device ids)
// against the loopback fake service on the page's own origin. Both import the same book (each gets its own
// book id), sign in from the account drawer with one account and share one sync passphrase; a bookmark and
// the reading position made on one device show on the other after a sync.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createFakeCloud } from "../sync/fakeCloud";
import { openEmptyShelf, useServedPage, type ShelfPage, chooseShelfFiles, PAGE_VIEW } from "./harness";
import { makeNovel } from "./pages/formats/novel";

const SHOTS = process.env.QM_SHOTS_DIR;
const ACCOUNT = "reader@example.cn";
const PASSWORD = "password-1";

let dir = "";
let novel = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-sync-"));
  novel = join(dir, "长夜.txt");
  writeFileSync(novel, makeNovel(20_000, 4));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("sync between two devices in Chromium", () => {
  const cloud = createFakeCloud();
  const served = useServedPage({ routes: [cloud.handle] });
  const opened: BrowserContext[] = [];
  afterAll(async () => {
    for (const c of opened) await c.close();
  });

  async function device(): Promise<ShelfPage> {
    const shelf = await openEmptyShelf(served);
    opened.push(shelf.context);
    await shelf.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.server.url.replace(/\/$/, "") });
    await chooseShelfFiles(shelf.page, [novel]);
    await shelf.page.waitForSelector('[data-testid="shelf-book"]');
    return shelf;
  }

  const shot = async (page: Page, name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, name + ".png") });
  };

  async function openDrawer(page: Page) {
    if ((await page.locator(".account-drawer").count()) === 0) await page.click('[data-testid="nav-account"]');
    await page.waitForSelector(".account-drawer .acct-view");
  }

  async function signIn(page: Page) {
    await openDrawer(page);
    await page.fill('.acct-input[autocomplete="username"]', ACCOUNT);
    await page.fill('.acct-input[autocomplete="current-password"]', PASSWORD);
    await page.click(".acct-submit");
    await expect.poll(() => page.textContent(".acct-hero-sub"), { timeout: 20_000 }).toMatch(/^已同步 · 刚刚$/);
  }

  async function syncNow(page: Page) {
    await openDrawer(page);
    const before = cloud.requests.length;
    await page.click(".acct-sync-now");
    await expect.poll(() => cloud.requests.slice(before).some((r) => r.path === "/api/sync/pull"), { timeout: 20_000 }).toBe(true);
    await expect.poll(() => page.textContent(".acct-hero-sub"), { timeout: 20_000 }).toBe("已同步 · 刚刚");
    expect(await page.locator(".acct-sync-msg.is-error").count()).toBe(0);
  }

  const closeDrawer = (page: Page) => page.click('.account-drawer [title="关闭"]');

  it("signs in on both with one account and passphrase; a bookmark and the position made on one show on the other", async () => {
    const a = await device();
    const b = await device();

    await openDrawer(a.page);
    await shot(a.page, "account-signed-out");
    await signIn(a.page);
    await shot(a.page, "account-signed-in");
    await a.page.click(".acct-pass-copy");
    await expect.poll(() => a.page.textContent(".acct-pass-note")).toContain("已复制");
    const passphrase = await a.page.evaluate(() => navigator.clipboard.readText());
    expect(passphrase).toMatch(/^[A-Za-z0-9]{8,32}$/);
    expect(await a.page.textContent(".acct-pass-mask")).not.toContain(passphrase);

    await signIn(b.page);
    await b.page.click(".acct-pass-other");
    await b.page.fill(".acct-pass-input", passphrase);
    await b.page.click(".acct-pass-use");
    await expect.poll(() => b.page.textContent(".acct-pass-note")).toContain("已改用");
    await expect.poll(() => b.page.textContent(".acct-hero-sub"), { timeout: 20_000 }).toBe("已同步 · 刚刚");
    await shot(b.page, "account-passphrase-taken");
    await closeDrawer(b.page);

    // device A: a bookmark on page 5, then back to the shelf and sync
    await closeDrawer(a.page);
    await a.page.click('[data-testid="shelf-book"]');
    await a.page.waitForSelector(PAGE_VIEW.firstCanvas);
    await a.page.waitForSelector(PAGE_VIEW.idle);
    await expect
      .poll(() => a.page.evaluate(() => (window as { __qmTest?: { reader?: { layoutComplete: boolean } } }).__qmTest?.reader?.layoutComplete), { timeout: 20_000 })
      .toBe(true);
    type Probe = { __qmTest?: { reader?: { applied: string | null; layoutComplete: boolean; setPage(p: number): void } } };
    const laidOut = async (page: Page, from: string | null) => {
      await expect.poll(() => page.evaluate(() => (window as Probe).__qmTest?.reader?.applied ?? null), { timeout: 10_000 }).not.toBe(from);
      await expect.poll(() => page.evaluate(() => (window as Probe).__qmTest?.reader?.layoutComplete), { timeout: 20_000 }).toBe(true);
      await page.waitForSelector(PAGE_VIEW.idle);
    };
    const applied = (page: Page) => page.evaluate(() => (window as Probe).__qmTest!.reader!.applied);
    // The window shows two pages, and the bookmarks panel narrows them: the book is laid out again when the
    // panel opens and when it closes, so the panel is opened before the page is chosen. The box is read once
    // it has stayed put for a second (the bars' first measurement can still change it on a busy machine).
    let wide = await applied(a.page);
    for (;;) {
      await a.page.waitForTimeout(1000);
      const now = await applied(a.page);
      if (now === wide) break;
      wide = now;
    }
    await a.page.click(".rd-bm-toggle");
    await laidOut(a.page, wide);
    await a.page.evaluate(() => (window as Probe).__qmTest!.reader!.setPage(4));
    await expect.poll(() => a.page.textContent(".rd-page-no"), { timeout: 5000 }).toBe("5-6");
    await a.page.click("text=+ 添加当前页（第 5 页）");
    await expect.poll(() => a.page.locator(".bm-panel [title='跳到书签所在页']").count()).toBe(1);
    const narrow = await applied(a.page);
    await a.page.click(".rd-bm-toggle");
    await laidOut(a.page, narrow);
    // the same text in the wider pages: the place device B must open at
    const place = (await a.page.textContent(".rd-page-no"))!;
    await a.page.click(".rd-back");
    await a.page.waitForSelector('[data-testid="shelf-book"]');
    await syncNow(a.page);

    // device B: sync, open the same book (its own id): the bookmark is listed and the book opens at A's place
    await syncNow(b.page);
    await shot(b.page, "account-after-sync");
    await closeDrawer(b.page);
    await b.page.click('[data-testid="shelf-book"]');
    await b.page.waitForSelector(PAGE_VIEW.firstCanvas);
    await expect.poll(() => b.page.textContent(".rd-page-no"), { timeout: 20_000 }).toBe(place);
    await b.page.click(".rd-bm-toggle");
    await expect.poll(() => b.page.textContent(".bm-panel")).toContain("书签 · 1");
    expect(await b.page.textContent(".bm-panel")).toContain("第 5 页");

    // the service holds ciphertext only
    expect(cloud.dump()).not.toContain("第 5 页");
    expect(a.problems.filter((m) => !m.includes("status of 404"))).toEqual([]);
    expect(b.problems.filter((m) => !m.includes("status of 404"))).toEqual([]);
  });

  it("sign-out returns to the local space and shows no expired notice", async () => {
    const c = await device();
    await signIn(c.page);
    await c.page.click(".acct-logout");
    await c.page.waitForSelector(".acct-submit");
    expect(await c.page.locator(".acct-expired").count()).toBe(0);
    expect(await c.page.locator('[data-testid="shelf-book"]').count()).toBe(1);
  });
});
