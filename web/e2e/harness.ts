// End-to-end kit: serves the built page (the test build in web/dist-test, made once per run by
// e2e/globalSetup.ts) on 127.0.0.1 with the desktop's content security
// policy, and drives Debian's Chromium through playwright-core.
import { afterAll, beforeAll } from "vitest";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { mkdirSync, readFileSync, statSync } from "node:fs";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type Browser, type BrowserContext, type BrowserContextOptions, type Locator, type Page } from "playwright-core";
import { buildTestPage } from "./pages/build";

const WEB_DIR = resolve(import.meta.dirname, "..");
export const DIST_DIR = join(WEB_DIR, "dist-test");
export const CSP = readFileSync(join(WEB_DIR, "..", "config", "csp.txt"), "utf8").trim();

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".pdf": "application/pdf",
  ".txt": "text/plain; charset=utf-8",
};

export interface StaticServer {
  url: string; // "http://127.0.0.1:<port>/"
  server: Server;
  close(): Promise<void>;
}

type Route = (req: IncomingMessage, res: ServerResponse) => boolean;

/** Serves `root` like the desktop host does: unknown paths fall back to index.html; HTML carries the CSP. */
export async function serveDist(opts: { root?: string; csp?: boolean; routes?: Route[] } = {}): Promise<StaticServer> {
  const root = opts.root ?? DIST_DIR;
  const server = createServer((req, res) => {
    for (const route of opts.routes ?? []) if (route(req, res)) return;
    const path = decodeURIComponent((req.url ?? "/").split(/[?#]/)[0]);
    let file = normalize(join(root, path));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    const isFile = (p: string) => {
      try {
        return statSync(p).isFile();
      } catch {
        return false;
      }
    };
    if (!isFile(file)) file = [file + ".html", join(file, "index.html")].find(isFile) ?? join(root, "index.html");
    const type = TYPES[extname(file)] ?? "application/octet-stream";
    const headers: Record<string, string> = { "Content-Type": type, "Cache-Control": "no-store" };
    if (type.startsWith("text/html") && opts.csp !== false) headers["Content-Security-Policy"] = CSP;
    res.writeHead(200, headers).end(readFileSync(file));
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const port = (server.address() as { port: number }).port;
  return {
    url: `http://127.0.0.1:${port}/`,
    server,
    close: () => new Promise<void>((ok) => server.close(() => ok())),
  };
}

export interface BrowserSession {
  browser: Browser;
  context: BrowserContext;
  page: Page;
  /** A context whose page starts as on a first start, with the first-start guide over the shell. */
  firstStartContext(options?: BrowserContextOptions): Promise<BrowserContext>;
  close(): Promise<void>;
}

/** The first-start guide covers the shell until closed; every context but the guide's own test has seen it. */
const GUIDE_SEEN = `try { localStorage.setItem("qm.onboarding.v1", "done"); } catch {}`;

/** Launches headless Chromium (playwright gives it a fresh profile) with the background-networking flags off. */
export async function launchBrowser(opts: { viewport?: { width: number; height: number }; args?: string[] } = {}): Promise<BrowserSession> {
  const browser = await chromium.launch({
    executablePath: process.env.QM_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...(opts.args ?? []),
    ],
  });
  const firstStartContext = browser.newContext.bind(browser);
  browser.newContext = async (options?: BrowserContextOptions) => {
    const context = await firstStartContext(options);
    await context.addInitScript({ content: GUIDE_SEEN });
    return context;
  };
  const context = await browser.newContext({ viewport: opts.viewport ?? { width: 1200, height: 800 } });
  const page = await context.newPage();
  return {
    browser,
    context,
    page,
    firstStartContext,
    close: async () => {
      await browser.close();
    },
  };
}

/** Collects console errors and CSP violations of a page, for tests that assert a clean run. */
export function watchProblems(page: Page): string[] {
  const problems: string[] = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(m.text());
  });
  page.on("pageerror", (e) => problems.push(String(e)));
  return problems;
}

export interface ServedPage {
  readonly server: StaticServer;
  readonly session: BrowserSession;
}

export interface ServedPageOptions {
  /** A test-only page of e2e/pages/<name>, built for the block and removed after it, instead of the app. */
  testPage?: string;
  routes?: Route[];
  /** Extra Chromium switches (WebGL through SwiftShader, say). */
  args?: string[];
}

/** Chromium's software WebGL: headless Chromium no longer falls back to it by itself. */
export const SWIFTSHADER_WEBGL = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];

/**
 * Serves the built page (the app, or a test-only page) and launches Chromium before the tests of the enclosing
 * block; ends both after them.
 */
export function useServedPage(opts: ServedPageOptions = {}): ServedPage {
  let server: StaticServer | undefined;
  let session: BrowserSession | undefined;
  let built: Awaited<ReturnType<typeof buildTestPage>> | undefined;
  beforeAll(async () => {
    if (opts.testPage) built = await buildTestPage(opts.testPage);
    server = await serveDist({ root: built?.dir, routes: opts.routes });
    session = await launchBrowser({ args: opts.args });
  });
  afterAll(async () => {
    await session?.close();
    await server?.close();
    built?.remove();
  });
  return {
    get server() {
      if (!server) throw new Error("the page server is not running");
      return server;
    },
    get session() {
      if (!session) throw new Error("the browser is not running");
      return session;
    },
  };
}

/** A fresh browser context (no books, no stored files, no service worker) at 1200 × 800 on the app's empty shelf. */
export interface ShelfPage {
  context: BrowserContext;
  page: Page;
  problems: string[];
}

/** `init` runs in the page before its own scripts: a function, or script text (which can carry values). */
export async function openEmptyShelf(served: ServedPage, init?: (() => void) | { content: string }): Promise<ShelfPage> {
  const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const problems = watchProblems(page);
  await page.goto(served.server.url);
  await page.waitForSelector('[data-testid="shelf-empty"]');
  return { context, page, problems };
}

/** A phone-sized touch context (400 × 800) on the app's shelf, with text files dropped onto it as books. */
export async function openPhoneShelf(served: ServedPage, files: { name: string; text: string }[]): Promise<{ context: BrowserContext; page: Page }> {
  const context = await served.session.browser.newContext({ viewport: { width: 400, height: 800 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(served.server.url);
  await page.waitForSelector('[data-testid="shelf-empty"]');
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(["正文"], "x.txt"));
    document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: dt, bubbles: true }));
  });
  await page.waitForSelector(".drop-overlay");
  await page.evaluate((list) => {
    const dt = new DataTransfer();
    for (const f of list) dt.items.add(new File([f.text], f.name, { type: "text/plain" }));
    document.querySelector(".drop-overlay")!.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files);
  await page.waitForFunction((n) => document.querySelectorAll('[data-testid="shelf-book"]').length === n, files.length);
  return { context, page };
}

/** Picks files in the shelf's file chooser (a click on its drop zone), as a user importing books does. */
export async function chooseShelfFiles(page: Page, files: string | string[]): Promise<void> {
  const chooser = page.waitForEvent("filechooser");
  await page.click('[data-testid="shelf-dropzone"]');
  await (await chooser).setFiles(files);
}

/**
 * The one shelf card's cover image once decoded: the start of the cover as the book keeps it (a data URL),
 * the scheme of the address the image shows (an object URL of the cover's bytes) and its natural size.
 */
export async function shelfCoverThumb(img: Locator): Promise<{ stored: string; shown: string; w: number; h: number }> {
  await img.waitFor({ state: "attached", timeout: 30_000 });
  return img.evaluate(async (el: HTMLImageElement) => {
    await el.decode();
    const probe = window as unknown as { __qmTest: { repo: { listBooks(): { cover: string | null }[] } } };
    const stored = probe.__qmTest.repo.listBooks()[0]?.cover ?? "";
    return { stored: stored.slice(0, 23), shown: el.src.slice(0, 5), w: el.naturalWidth, h: el.naturalHeight };
  });
}

/**
 * The reader's page views. A text book in the 1200 × 800 window opens as a two-page spread (`SpreadView`);
 * narrower windows, "单页" and phones show one page (`FlipView`).
 */
export const PAGE_VIEW = {
  /** Either view. */
  any: ".flip-root, .spread-root",
  /** Either view at rest (no turn running). */
  idle: '.flip-root[data-phase="idle"], .spread-root[data-phase="idle"]',
  /** The first page shown: the single page, or the left page of a spread. */
  firstCanvas: ".flip-front canvas, .sp-left .sp-canvas",
} as const;

/** The left page of the spread that shows page `p`. */
export const spreadLeft = (p: number): number => p - (p % 2);

/** The pixels of a screenshot, for a test to measure inside the page. */
export interface ShotPixels {
  __shot: ImageData;
}

/** Decodes a screenshot in the page into `window.__shot` (its RGBA pixels), for measurements made there. */
export async function shotIntoPage(page: Page, png: Buffer): Promise<void> {
  await page.evaluate(async (b64) => {
    const bmp = new Image();
    bmp.src = "data:image/png;base64," + b64;
    await bmp.decode();
    const c = new OffscreenCanvas(bmp.width, bmp.height).getContext("2d")!;
    c.drawImage(bmp, 0, 0);
    (window as unknown as ShotPixels).__shot = c.getImageData(0, 0, bmp.width, bmp.height);
  }, png.toString("base64"));
}

/** Where pictures of the views go when QM_SHOTS names a folder (to look at them). */
export async function shot(page: Page, name: string) {
  const dir = process.env.QM_SHOTS;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: join(dir, `${name}.png`) });
}
