// The bookstore in the product's own engine: pointed at a loopback catalogue through its settings, it lists
// books with covers fetched as bytes (the window's policy admits no remote images), searches, downloads a
// book through the relay when the direct address refuses, and the book lands on the shelf. The statistics
// page then shows that reading. Pictures of the window are left in $QM_TEST_TMP/shots.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { shownWindows, until } from "./kit/desktop.mjs";
import { captureWindow } from "./kit/screen.mjs";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const shots = join(TMP, "shots");
const PIXEL = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");
const TEXT = "第一章 瓦尔登湖\n\n我到林中去，因为我希望从容地生活。\n\n" + "湖水清澈见底。".repeat(60);
const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;

describe("the bookstore in the desktop window", () => {
  let app;
  let server;
  let origin;
  let win;
  const seen = [];
  before(async () => {
    server = createServer((req, res) => {
      const url = new URL(req.url, "http://127.0.0.1");
      seen.push(url.pathname + url.search);
      res.setHeader("Access-Control-Allow-Origin", "*");
      const book = (id, title, formats) => ({ id, title, authors: [{ name: "Thoreau" }], languages: ["zh"], download_count: 1000 + id, formats });
      if (url.pathname === "/books/" && url.searchParams.get("search"))
        return res.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify({ results: [book(205, "瓦尔登湖", { "text/plain": origin + "/files/205.txt" })] }));
      if (url.pathname === "/books/")
        return res.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify({ results: [book(1, "封面之书", { "image/jpeg": origin + "/c.png" }), book(2, "无封面", {})] }));
      if (url.pathname === "/search.json") return res.writeHead(200, { "Content-Type": "application/json" }).end('{"docs":[]}');
      if (url.pathname === "/c.png") return res.writeHead(200, { "Content-Type": "image/png" }).end(PIXEL);
      if (url.pathname === "/relay/raw" && url.searchParams.get("url") === origin + "/files/205.txt")
        return res.writeHead(200, { "Content-Type": "text/plain; charset=utf-8" }).end(TEXT);
      res.writeHead(404).end();
    });
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    origin = `http://127.0.0.1:${server.address().port}`;
    app = await startApp();
    await app.waitFor(SHELF, { timeout: 30000 });
    [win] = await until(() => shownWindows("^Quillmar$").length && shownWindows("^Quillmar$"), "the window");
    await app.invoke("__test_resize", { width: 1200, height: 800 });
    mkdirSync(shots, { recursive: true });
    await app.run(`localStorage.setItem("qm.store.endpoints", JSON.stringify(${JSON.stringify({ gutendex: origin, openLibrary: origin, relay: origin + "/relay" })}));`);
  });
  after(async () => {
    await app?.close();
    server?.close();
  });

  it("lists, searches, downloads through the relay and shows the book on the shelf", async () => {
    await app.run(`document.querySelector('[data-testid="nav-store"]').click();`);
    const src = await app.waitFor(`const img = document.querySelector('[data-testid="store-card"] img.store-cover'); return img && img.complete && img.naturalWidth > 0 ? img.getAttribute("src") : false;`);
    assert.match(src, /^blob:/);
    captureWindow(win).savePng(join(shots, "desktop-store.png"));

    await app.run(`
      const box = document.querySelector('[data-testid="nav-search"]');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      set.call(box, "瓦尔登");
      box.dispatchEvent(new Event("input", { bubbles: true }));
      box.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));`);
    await app.waitFor(`const h = [...document.querySelectorAll('[data-testid="store-card"] h3')].map((e) => e.textContent); return h.length === 1 && h[0] === "瓦尔登湖";`);
    await app.run(`document.querySelector('[data-testid="store-card"] .store-dl').click();`);
    await app.waitFor(`return !!document.querySelector(".flip-root, .spread-root");`, { timeout: 30000 });
    assert.ok(seen.includes("/files/205.txt"));
    assert.ok(seen.includes("/relay/raw?url=" + encodeURIComponent(origin + "/files/205.txt")));
    await app.run(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
    await app.waitFor(`return !!document.querySelector('[data-testid="shelf-book"][data-book-title="瓦尔登湖"]');`);
  });

  it("shows the statistics page", async () => {
    await app.run(`document.querySelector('[data-testid="nav-toolbox"]').click();`);
    await app.waitFor(`return !!document.querySelector('[data-testid="toolbox-stats"]');`);
    await app.run(`document.querySelector('[data-testid="toolbox-stats"]').click();`);
    await app.waitFor(`return document.querySelectorAll(".heat-cell").length === 30;`);
    assert.equal(await app.run(`return document.querySelector(".comp-title")?.textContent;`), "瓦尔登湖");
    captureWindow(win).savePng(join(shots, "desktop-stats.png"));
  });
});
