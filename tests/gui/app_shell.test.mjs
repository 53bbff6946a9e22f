// The application shell in the desktop program: it boots behind its gate, and the service-worker purge
// never reloads more than once a session (the engine offers no service workers under the app scheme).
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { startApp } from "./kit/webdriver.mjs";

const SHELF = `return document.querySelector(".app-shell")?.getAttribute("data-view") === "shelf";`;

/** Marks the current document, waits, and tells whether the same document is still shown. */
async function staysLoaded(app) {
  await app.run(`window.__qmSameDocument = true;`);
  await sleep(1500);
  return app.run(`return window.__qmSameDocument === true;`);
}

describe("application shell in the desktop program", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.close();
  });

  it("boots into the shelf view with the top bar", async () => {
    await app.waitFor(SHELF, { timeout: 30000 });
    const r = await app.run(`return { topnav: !!document.querySelector("header.topnav"), boot: !!document.querySelector(".app-boot") };`);
    assert.deepEqual(r, { topnav: true, boot: false });
  });

  it("runs without a service worker and without a reload loop, also after a second load", async () => {
    assert.equal(await staysLoaded(app), true);
    const state = () =>
      app.run(`return {
        purged: sessionStorage.getItem("qm.sw.purged"),
        workers: navigator.serviceWorker ? (await navigator.serviceWorker.getRegistrations()).length : 0 };`);
    const first = await state();
    assert.equal(first.workers, 0);
    await app.navigate("quillmar://localhost/index.html");
    await app.waitFor(SHELF, { timeout: 30000 });
    assert.equal(await staysLoaded(app), true);
    assert.deepEqual(await state(), first);
  });
});
