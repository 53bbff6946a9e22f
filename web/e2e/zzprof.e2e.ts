import { it } from "vitest";
import { readFileSync } from "node:fs";
import { useServedPage } from "./harness";
const served = useServedPage({ testPage: "formats" });
it("prof", async () => {
  const page = served.session.page;
  await page.goto(served.server.url);
  await page.waitForFunction(() => document.title === "formats ready");
  const b64 = readFileSync("/tmp/qm-bench-books/长篇300章.epub").toString("base64");
  const r = await page.evaluate(async (s) => {
    const bin = atob(s); const u = new Uint8Array(bin.length); for (let i = 0; i < bin.length; i++) u[i] = bin.charCodeAt(i);
    const qm = (window as any).qm;
    const t0 = performance.now();
    const doc = await qm.openBookDocument("epub", u);
    const t1 = performance.now();
    const n0 = doc.blocks.length;
    const t2 = performance.now();
    doc.getBlocks();
    const t3 = performance.now();
    await doc.render(0, 720, 960, 1, {});
    const t4 = performance.now();
    // a single chapter parse profile
    const text = new TextDecoder().decode(u.slice(0, 10));
    return { load: t1 - t0, firstBlocks: n0, all: t3 - t2, blocks: doc.blocks.length, render: t4 - t3 };
  }, b64);
  console.log(JSON.stringify(r));
}, 300000);
