import { describe, expect, it } from "vitest";
import type { IncomingMessage, ServerResponse } from "node:http";
import { watchProblems, useServedPage } from "./harness";

describe("the application shell in Chromium", () => {
  const served = useServedPage();

  it("boots into the shelf view with the tokens in effect and no errors", async () => {
    const { page } = served.session;
    const problems = watchProblems(page);
    await page.goto(served.server.url);
    await page.waitForSelector('.app-shell[data-view="shelf"]');
    const looks = await page.evaluate(() => ({
      accent: getComputedStyle(document.documentElement).getPropertyValue("--accent").trim(),
      bg: getComputedStyle(document.body).backgroundColor,
      sab: getComputedStyle(document.documentElement).getPropertyValue("--sab").trim(),
    }));
    expect(looks.accent).toBe("#0a84ff");
    expect(looks.bg).toBe("rgb(235, 235, 230)");
    expect(looks.sab).toMatch(/^(0px|env\(safe-area-inset-bottom, 0px\))$/);
    expect(problems).toEqual([]);
  });

  it("serves the page head in its fixed order and the web-app manifest", async () => {
    const html = await (await served.session.page.request.get(served.server.url)).text();
    const head = html.slice(html.indexOf("<head>"), html.indexOf("</head>"));
    const order = [...head.matchAll(/<(meta|link|title|script)\b([^>]*)>/g)].map(([, tag, attrs]) => {
      const name = /(?:name|rel)="([^"]+)"/.exec(attrs)?.[1];
      return name ?? (/charset/.test(attrs) ? "charset" : tag);
    });
    expect(order).toEqual([
      "charset",
      "viewport",
      "theme-color",
      "description",
      "format-detection",
      "manifest",
      "apple-touch-icon",
      "apple-mobile-web-app-capable",
      "apple-mobile-web-app-status-bar-style",
      "apple-mobile-web-app-title",
      "title",
      "script",
      "stylesheet",
    ]);
    expect(head).toMatch(/<script type="module" crossorigin src="\.\/assets\/[^"]+\.js">/);
    expect(head).toMatch(/<link rel="stylesheet" crossorigin href="\.\/assets\/[^"]+\.css">/);
    const manifest = await (await served.session.page.request.get(served.server.url + "manifest.webmanifest")).json();
    expect(manifest).toMatchObject({ start_url: "./?source=pwa", scope: "./", display: "standalone" });
    // Unknown paths fall back to index.html, so the type tells a served icon.
    const type = async (path: string) => (await served.session.page.request.get(served.server.url + path)).headers()["content-type"];
    for (const icon of manifest.icons) expect(await type(icon.src)).toBe("image/png");
    expect(await type("icons/apple-touch-icon-180.png")).toBe("image/png");
  });

  it("switches views by pill on wide windows and by tab on phones (820 / 821 px)", async () => {
    const { page } = served.session;
    await page.setViewportSize({ width: 821, height: 800 });
    // the bookstore view loads its first list on display: a closed loopback port instead of the internet
    await page.addInitScript(() => localStorage.setItem("qm.store.endpoints", JSON.stringify({ gutendex: "http://127.0.0.1:9" })));
    await page.goto(served.server.url);
    await page.click('[data-testid="nav-store"]');
    await page.waitForSelector('.app-shell[data-view="store"]');
    expect(await page.getAttribute('[data-testid="nav-store"]', "aria-current")).toBe("page");
    expect(await page.locator(".m-tabbar").count()).toBe(0);

    await page.setViewportSize({ width: 820, height: 800 });
    await page.waitForSelector(".m-tabbar");
    expect(await page.isVisible(".brand-name")).toBe(false);
    await page.click('[data-testid="m-tab-deconstruct"]');
    await page.waitForSelector('.app-shell[data-view="deconstruct"] .dc-view');
    expect(await page.isVisible(".topnav")).toBe(false);
    await page.click('[data-testid="m-tab-plaza"]');
    await page.waitForSelector('.app-shell[data-view="plaza"]');

    await page.setViewportSize({ width: 821, height: 800 });
    await page.waitForSelector(".m-tabbar", { state: "detached" });
    await page.setViewportSize({ width: 1200, height: 800 });
  });

  it("drops the view fade for reduced motion and hides the top bar in print", async () => {
    const { page } = served.session;
    await page.goto(served.server.url);
    await page.waitForSelector(".view-swap");
    const anim = () => page.$eval(".view-swap", (el) => getComputedStyle(el).animationName);
    expect(await anim()).toBe("qm-view-in");
    await page.emulateMedia({ reducedMotion: "reduce" });
    expect(await anim()).toBe("none");
    await page.emulateMedia({ reducedMotion: null, media: "print" });
    expect(await page.$eval(".topnav", (el) => getComputedStyle(el).display)).toBe("none");
    await page.emulateMedia({ media: null });
  });
});

describe("the installed web app offline", () => {
  let mode: "up" | "intercept" | "down" = "up";
  const outage = (req: IncomingMessage, res: ServerResponse) => {
    if (mode === "up") return false;
    const isPage = (req.headers.accept ?? "").includes("text/html");
    if (mode === "intercept" && isPage) {
      res.writeHead(200, { "Content-Type": "text/html" }).end("<h1>Network login required</h1>");
      return true;
    }
    if (mode === "intercept") return false;
    req.socket.destroy();
    return true;
  };
  const served = useServedPage({ routes: [outage] });

  it("serves the shell from the cache when the network is gone or intercepted", async () => {
    const { page } = served.session;
    await page.goto(served.server.url);
    await page.waitForSelector(".app-shell");
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((ok) => navigator.serviceWorker.addEventListener("controllerchange", ok, { once: true }));
      }
    });
    // A visit under the worker's control puts the hashed assets in its cache.
    await page.reload();
    await page.waitForSelector(".app-shell");
    const cacheNames = await page.evaluate(() => caches.keys());
    expect(cacheNames).toEqual(["quillmar-shell-20261129-165529"]);

    mode = "intercept";
    await page.reload();
    await page.waitForSelector('.app-shell[data-view="shelf"]');

    mode = "down";
    await page.reload();
    await page.waitForSelector('.app-shell[data-view="shelf"]');
    expect(await page.title()).toBe("Quillmar — 本地读书器");
    mode = "up";
  });
});
