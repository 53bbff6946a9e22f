// Byte replies through the page bridge: large ones come through shared memory byte-exact, small ones
// and every failure come as before, and nothing of the ticket path is left for page scripts.
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { createServer } from "node:http";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

const TMP = process.env.QM_TEST_TMP;
const MIB = 1024 * 1024;
const sha = (b) => createHash("sha256").update(b).digest("hex");

function fixture(name, size) {
  const bytes = randomBytes(size);
  const path = join(TMP, name);
  writeFileSync(path, bytes);
  return { path, size, sha: sha(bytes), bytes };
}

// Reads every path (or {path, offset, length}) at once in the page; per read its type, length and SHA-256.
const READ_ALL = `
  const hex = (buf) => Array.from(new Uint8Array(buf)).map((b) => b.toString(16).padStart(2, "0")).join("");
  const before = await window.__QUILLMAR_IPC__.invoke("__test_shared_bytes");
  const bufs = await Promise.all(arguments[0].map((path) =>
    window.__QUILLMAR_IPC__.invoke("read_book_bytes", typeof path === "string" ? { path } : path)));
  const out = [];
  for (const buf of bufs) {
    const isBuffer = buf instanceof ArrayBuffer;
    const length = buf.byteLength;
    const digest = hex(await crypto.subtle.digest("SHA-256", buf));
    new Uint8Array(buf)[0] ^= 0xff;  // the page owns a writable buffer
    out.push({ isBuffer, length, digest });
  }
  const after = await window.__QUILLMAR_IPC__.invoke("__test_shared_bytes");
  return { out, redeemed: after.redeemed - before.redeemed, pending: after.pending };`;

describe("byte replies through the bridge", () => {
  let app;
  before(async () => {
    app = await startApp();
    // as if chosen in the open dialog: the book commands read only such files
    await app.invoke("__test_grant_open", { paths: [TMP, "/nope/x.pdf"] });
  });
  after(async () => {
    await app?.close();
  });

  it("delivers a 24 MiB book byte-exact through shared memory", async () => {
    const f = fixture("big book.pdf", 24 * MIB + 3);
    const r = await app.run(READ_ALL, [f.path]);
    assert.deepEqual(r.out, [{ isBuffer: true, length: f.size, digest: f.sha }]);
    assert.equal(r.redeemed, 1);
    assert.equal(r.pending, 0);
  });

  it("serves concurrent large reads each with its own bytes, and small ones inline", async () => {
    const files = [fixture("a.epub", 6 * MIB + 1), fixture("b.epub", 5 * MIB), fixture("tiny.txt", 1000)];
    const r = await app.run(READ_ALL, files.map((f) => f.path));
    assert.deepEqual(r.out, files.map((f) => ({ isBuffer: true, length: f.size, digest: f.sha })));
    assert.equal(r.redeemed, 2);
    assert.equal(r.pending, 0);
  });

  it("delivers stretches of a book byte-exact, large ones through shared memory from their offset", async () => {
    const f = fixture("stretches.txt", 3 * MIB + 5);
    const ranges = [
      { offset: 0, length: MIB / 2 },  // a head
      { offset: MIB + 5, length: 2 * MIB },  // the rest, to the end exactly
      { offset: 3 * MIB, length: 100 },  // past the end: the last 5 bytes, inline
      { offset: 9 * MIB },  // starts past the end: nothing
    ];
    const r = await app.run(READ_ALL, ranges.map((g) => ({ path: f.path, ...g })));
    const want = ranges.map(({ offset, length }) => f.bytes.subarray(offset, length === undefined ? undefined : offset + length));
    assert.deepEqual(r.out, want.map((b) => ({ isBuffer: true, length: b.length, digest: sha(b) })));
    assert.equal(r.redeemed, 2);
    assert.equal(r.pending, 0);
  });

  it("rejects a book that shrank between the command and the collection with a read error", async () => {
    const f = fixture("shrinking.epub", 3 * MIB);
    assert.equal((await app.invoke("__test_shrink_on_take", { path: f.path, size: MIB })).ok, true);
    const r = await app.run(
      `try {
         const buf = await window.__QUILLMAR_IPC__.invoke("read_book_bytes", { path: arguments[0] });
         return { resolved: buf.byteLength };
       } catch (e) {
         return { rejected: String(e) };
       }`,
      f.path,
    );
    assert.deepEqual(r, {
      rejected: `IPC transport failed: read failed: the file holds ${MIB} bytes, not the ${3 * MIB} stated ` +
        "(it changed while it was read)",
    });
    assert.equal((await app.invoke("__test_shared_bytes")).value.pending, 0);
  });

  it("still rejects errors, unknown and refused commands with the plain failure value", async () => {
    assert.deepEqual(await app.invoke("read_book_bytes", { path: "/nope/x.pdf" }), {
      ok: false, error: { code: 10001, message: "path not found: /nope/x.pdf" }, isError: false,
    });
    assert.deepEqual(await app.invoke("read_book_bytes", { path: TMP }), {
      ok: false, error: { code: 10010, message: `read failed for ${TMP}: Is a directory` }, isError: false,
    });
    assert.deepEqual(await app.invoke("no_such_command", {}), {
      ok: false, error: "Command no_such_command not found", isError: false,
    });
    assert.deepEqual(await app.invoke("plugin:fs|remove", { path: join(TMP, "x") }), {
      ok: false, error: "Command plugin:fs|remove not allowed by ACL", isError: false,
    });
  });

  it("leaves page scripts no way to redeem tickets, and foreign pages nothing at all", async () => {
    assert.equal(await app.run(`return typeof window.__qm_take_bytes;`), "undefined");
    const server = createServer((req, res) => res.writeHead(200, { "Content-Type": "text/html" }).end("<p>x</p>"));
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    try {
      await app.navigate(`http://127.0.0.1:${server.address().port}/`);
      const r = await app.run(`return { take: typeof window.__qm_take_bytes, bridge: typeof window.__QUILLMAR_IPC__ };`);
      assert.deepEqual(r, { take: "undefined", bridge: "undefined" });
    } finally {
      server.close();
    }
  });
});
