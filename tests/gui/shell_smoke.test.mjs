// The desktop shell under Xvfb, driven through WebKitWebDriver: window, origin, bridge, CSP, storage.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { createServer } from "node:http";
import { startApp } from "./kit/webdriver.mjs";

describe("desktop shell", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.close();
  });

  it("opens window main: title Quillmar, 1200 x 800, centred on the screen", async () => {
    const w = (await app.invoke("__test_window")).value;
    assert.equal(w.title, "Quillmar");
    assert.equal(w.width, 1200);
    assert.equal(w.height, 800);
    assert.equal(w.x, (w.screenWidth - 1200) / 2);
    assert.equal(w.y, (w.screenHeight - 800) / 2);
  });

  it("serves the embedded page from the app origin as a secure context", async () => {
    const page = await app.run(`return {
      origin: location.origin, href: location.href, secure: isSecureContext,
      subtle: typeof crypto.subtle?.digest === "function", title: document.title,
      lang: document.documentElement.lang, root: document.getElementById("root")?.childElementCount ?? -1 };`);
    assert.equal(page.origin, "quillmar://localhost");
    assert.equal(page.href, "quillmar://localhost/index.html");
    assert.equal(page.secure, true);
    assert.equal(page.subtle, true);
    assert.equal(page.title, "Quillmar — 本地读书器");
    assert.equal(page.lang, "zh-CN");
    assert.ok(page.root > 0, "the React root mounted");
  });

  it("answers host commands through the bridge with the one reply rule", async () => {
    assert.deepEqual(await app.invoke("__test_echo", { value: { a: [1, "二", null] } }), {
      ok: true,
      value: { a: [1, "二", null] },
    });
    const unknown = await app.invoke("no_such_command", {});
    assert.deepEqual(unknown, { ok: false, error: "Command no_such_command not found", isError: false });
    const err = await app.invoke("__test_error", {});
    assert.deepEqual(err, { ok: false, error: { code: 10001, message: "path not found: /x" }, isError: false });
    const arg = await app.invoke("ocr_output_path", { bookId: 7 });
    assert.equal(arg.ok, false);
    assert.match(arg.error, /`bookId`.*`ocr_output_path`/);
  });

  it("resolves raw bytes as an ArrayBuffer (10 MiB) and accepts a raw upload", async () => {
    const big = await app.invoke("__test_echo", { bytes: 10 * 1024 * 1024 });
    assert.deepEqual(big, { ok: true, value: { bytes: 10 * 1024 * 1024, head: [0, 1, 2, 3] } });
    const up = await app.run(`return await window.__QUILLMAR_IPC__.invoke("__test_echo", new Uint8Array([7, 8, 9]));`);
    assert.deepEqual(up, { length: 3, first: 7 });
  });

  it("enforces the content security policy: no string eval, WebAssembly allowed", async () => {
    const r = await app.run(`
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
      let evalRefused = false;
      try { eval("1"); } catch (e) { evalRefused = true; }
      const res = await fetch("./__test/add.wasm");
      const { instance } = await WebAssembly.instantiateStreaming(res);
      let lanRefused = false;
      try { await fetch("http://127.0.0.2:9/"); } catch (e) { lanRefused = true; }
      await new Promise((r) => setTimeout(r, 100));
      return { evalRefused, sum: instance.exports.add(2, 3), type: res.headers.get("Content-Type"), lanRefused, violations };`);
    assert.equal(r.evalRefused, true);
    assert.equal(r.sum, 5);
    assert.equal(r.type, "application/wasm");
    assert.equal(r.lanRefused, true);
    assert.ok(r.violations.some((d) => d.startsWith("script-src")), JSON.stringify(r.violations));
    assert.ok(r.violations.some((d) => d.startsWith("connect-src")), JSON.stringify(r.violations));
  });

  it("runs a module worker that imports a module", async () => {
    const v = await app.run(`
      const w = new Worker("./__test/worker.mjs", { type: "module" });
      const out = await new Promise((ok, fail) => { w.onmessage = (e) => ok(e.data); w.onerror = (e) => fail(String(e.message)); w.postMessage(21); });
      w.terminate();
      return out;`);
    assert.equal(v, 42);
  });

  it("delivers 1,000 events from a worker thread in order with intact payloads; unlisten stops them", async () => {
    const r = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const got = [];
      const id = ipc.listen("ocr:progress", (e) => got.push(e.payload));
      await ipc.invoke("__test_emit_burst", { event: "ocr:progress", count: 1000 });
      const t0 = Date.now();
      while (got.length < 1000 && Date.now() - t0 < 20000) await new Promise((r) => setTimeout(r, 20));
      ipc.unlisten("ocr:progress", id);
      await ipc.invoke("__test_emit_burst", { event: "ocr:progress", count: 5 });
      await new Promise((r) => setTimeout(r, 300));
      return { n: got.length, ordered: got.every((p, i) => p.seq === i), text: got[0]?.text };`);
    assert.equal(r.n, 1000);
    assert.equal(r.ordered, true);
    assert.equal(r.text, "quote \" backslash \\ sep \u2028 end");
  });

  it("runs task commands concurrently", async () => {
    const ms = await app.run(`
      const ipc = window.__QUILLMAR_IPC__;
      const t0 = performance.now();
      const [a, b] = await Promise.all([ipc.invoke("__test_sleep", { ms: 600 }), ipc.invoke("__test_sleep", { ms: 600 })]);
      return { took: performance.now() - t0, a: a.ms, b: b.ms };`);
    assert.equal(ms.a, 600);
    assert.ok(ms.took < 1100, `two 600 ms tasks took ${ms.took} ms`);
  });

  it("stores localStorage and a 120 MiB IndexedDB blob", async () => {
    const stored = await app.run(`
      localStorage.setItem("qm.test", "kept");
      const db = await new Promise((ok, fail) => {
        const r = indexedDB.open("qm-test", 1);
        r.onupgradeneeded = () => r.result.createObjectStore("s");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => fail(String(r.error));
      });
      const blob = new Blob([new Uint8Array(120 * 1024 * 1024)]);
      await new Promise((ok, fail) => {
        const tx = db.transaction("s", "readwrite");
        tx.objectStore("s").put(blob, "big");
        tx.oncomplete = ok;
        tx.onerror = () => fail(String(tx.error));
        tx.onabort = () => fail("aborted: " + String(tx.error));
      });
      db.close();
      return true;`);
    assert.equal(stored, true);
  });

  it("stores Cache Storage and registers a before-exit hook (both checked after the restart)", async () => {
    const r = await app.run(`
      const c = await caches.open("qm-test");
      await c.put("https://cache.invalid/x", new Response("cached"));
      window.__QUILLMAR_IPC__.onBeforeExit(async () => {
        await new Promise((r) => setTimeout(r, 200));
        localStorage.setItem("qm.test.flushed", "yes");
      });
      return (await caches.keys()).includes("qm-test");`);
    assert.equal(r, true);
  });
});

describe("desktop shell after a restart", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.close();
  });

  it("still has localStorage and the IndexedDB blob, ran the before-exit hook, and cleared Cache Storage", async () => {
    const r = await app.run(`
      const db = await new Promise((ok, fail) => {
        const r = indexedDB.open("qm-test", 1);
        r.onupgradeneeded = () => r.result.createObjectStore("s");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => fail(String(r.error));
      });
      const blob = await new Promise((ok, fail) => {
        const g = db.transaction("s").objectStore("s").get("big");
        g.onsuccess = () => ok(g.result);
        g.onerror = () => fail(String(g.error));
      });
      return { ls: localStorage.getItem("qm.test"), flushed: localStorage.getItem("qm.test.flushed"),
               size: blob ? blob.size : -1, caches: await caches.keys() };`);
    assert.deepEqual(r, { ls: "kept", flushed: "yes", size: 120 * 1024 * 1024, caches: [] });
  });

  it("keeps the window at least 900 x 600", async () => {
    await app.invoke("__test_resize", { width: 500, height: 400 });
    const w = await app.waitFor(`
      const w = (await window.__QUILLMAR_IPC__.invoke("__test_window"));
      return w.width !== 1200 ? w : false;`);
    assert.equal(w.width, 900);
    assert.equal(w.height, 600);
  });

  it("gives a page of another origin in the main view no bridge, and refuses its direct POST", async () => {
    const server = createServer((req, res) => res.writeHead(200, { "Content-Type": "text/html" }).end("<p>foreign</p>"));
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    try {
      await app.navigate(`http://127.0.0.1:${server.address().port}/`);
      const r = await app.run(`
        let status;
        try {
          const res = await fetch("quillmar://localhost/__ipc/__test_echo", {
            method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ value: 1 }) });
          status = res.status;
        } catch (e) {
          status = "blocked";
        }
        return { bridge: typeof window.__QUILLMAR_IPC__, status };`);
      assert.equal(r.bridge, "undefined");
      assert.ok(r.status === 403 || r.status === "blocked", String(r.status));
    } finally {
      server.close();
    }
  });
});
