// The store's save benchmark in the desktop window (WebKitGTK under Xvfb): the store-bench test page (built
// by store-save.sh into QM_BENCH_PAGE) is served on 127.0.0.1 and opened in the test build's window, which
// loads foreign pages under automation; the same large library and cases as the Chromium run
// (web/store/saveBench.ts), in the window's own IndexedDB, with a worker folding the change records.
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { startApp } from "../tests/gui/kit/webdriver.mjs";

const root = process.env.QM_BENCH_PAGE;
const coverBytes = Number(process.env.QM_BENCH_COVER_BYTES ?? 24000);
const runs = 7;
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css" };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
  let file = join(root, path);
  if (existsSync(file) && statSync(file).isDirectory()) file = join(file, "index.html");
  if (!file.startsWith(root) || !existsSync(file)) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
  createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));

const app = await startApp();
try {
  await app.waitFor(`return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`, { timeout: 30000 });
  await app.navigate(`http://127.0.0.1:${server.address().port}/index.html`);
  await app.waitFor(`return typeof window.__storeBench === "function";`, { timeout: 30000 });
  const opts = { books: 500, marks: 20000, sessions: 5000, coverBytes, runs };
  // started, then polled: one script call would outlast the driver's time limits
  await app.run(
    `window.__out = null; window.__storeBench(${JSON.stringify(opts)}).then(
       (f) => (window.__out = window.__describeSaveBench(f, "desktop window, WebKitGTK", ${coverBytes}, ${runs})),
       (e) => (window.__out = "the benchmark failed: " + e));`,
  );
  console.log(await app.waitFor(`return window.__out;`, { timeout: 900000, interval: 1000 }));
} finally {
  await app.close();
  server.close();
}
