// The test build of the desktop program points the page's cloud service at a loopback fake
// (QM_TEST_CLOUD_BASE), and the page reaches it from the app origin.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

describe("cloud service address in the desktop test build", () => {
  let app;
  let server;
  let base;
  const seen = [];
  before(async () => {
    server = createServer((req, res) => {
      let body = "";
      req.on("data", (d) => (body += d));
      req.on("end", () => {
        seen.push({ method: req.method, path: req.url, origin: req.headers.origin, body });
        res.setHeader("Access-Control-Allow-Origin", req.headers.origin ?? "*");
        res.setHeader("Access-Control-Allow-Headers", "Content-Type, Authorization");
        if (req.method === "OPTIONS") return res.writeHead(204).end();
        res.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify({ token: "tok_1", accountId: "acc_1", email: "d@example.cn" }));
      });
    });
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    base = `http://127.0.0.1:${server.address().port}`;
    app = await startApp({ env: { QM_TEST_CLOUD_BASE: base } });
  });
  after(async () => {
    await app?.close();
    server?.close();
  });

  it("hands the page the loopback address, and a sign-in request from the app origin reaches it", async () => {
    const r = await app.run(`
      const base = window.__QM_TEST_CLOUD_BASE__;
      const res = await fetch(base + "/api/auth/login", {
        method: "POST", headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email: "d@example.cn", password: "password-1" }) });
      return { base, status: res.status, reply: await res.json() };`);
    assert.equal(r.base, base);
    assert.equal(r.status, 200);
    assert.equal(r.reply.token, "tok_1");
    const post = seen.find((s) => s.method === "POST");
    assert.equal(post.path, "/api/auth/login");
    assert.equal(post.origin, "quillmar://localhost");
  });
});
