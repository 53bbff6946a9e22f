// window.open from page code in the real program under Xvfb, with a fake default browser: an
// outside web address goes to the browser exactly as given and never into a web view of ours; a
// window without an address opens as a popup beside the main view (print pages write into it).
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { installFakeBrowser } from "./kit/fake-browser.mjs";
import { shownWindows, until } from "./kit/desktop.mjs";
import { startApp } from "./kit/webdriver.mjs";

describe("window.open in the desktop program", () => {
  let app;
  let browser;
  before(async () => {
    browser = installFakeBrowser();
    app = await startApp();
  });
  after(async () => {
    await app?.close();
  });

  const views = async () => (await app.cmd("GET", "/window/handles")).length;

  it("hands http and https addresses to the default browser, unchanged, and opens no web view", async () => {
    const urls = ["https://example.org/书?q=1&r=二#part", "http://127.0.0.1:9/plain"];
    const returned = await app.run(`return arguments[0].map((u) => window.open(u) === null ? "null" : "window");`, urls);
    assert.deepEqual(returned, ["null", "null"], "the page gets no window back");
    const opened = await until(() => (browser.opened().length >= 2 ? browser.opened() : null), "the browser");
    // each address goes to the browser through its own asynchronous launch: they may arrive in either order
    assert.deepEqual([...opened].sort(), ["http://127.0.0.1:9/plain", "https://example.org/%E4%B9%A6?q=1&r=%E4%BA%8C#part"]);
    await sleep(500);
    assert.equal(await views(), 1, "only the main web view exists");
    assert.equal((await app.invoke("__test_window")).value.pageUri, "quillmar://localhost/index.html");
  });

  it("opens a window without an address as a popup related to the page, which closes again", async () => {
    const r = await app.run(`
      const w = window.open();
      if (!w) return null;
      w.document.write("<!doctype html><title>打印预览</title><p>第一章</p>");
      w.document.close();
      window.__qmPopup = w;
      return { title: w.document.title, text: w.document.body.textContent, opener: w.opener === window };`);
    assert.deepEqual(r, { title: "打印预览", text: "第一章", opener: true });
    await until(() => shownWindows("^打印预览$").length === 1, "the popup window");
    assert.equal(await views(), 2);
    await app.run(`window.__qmPopup.close();`);
    await until(() => shownWindows("^打印预览$").length === 0, "the popup to close");
    assert.deepEqual(browser.opened().length, 2, "the browser was not started again");
  });

  it("sends a web address the popup opens to the browser too, and refuses other schemes", async () => {
    const r = await app.run(`
      const w = window.open();
      const fromPopup = w.open("https://example.org/from-popup");
      const mail = window.open("mailto:a@example.org");
      const file = window.open("file:///etc/passwd");
      w.close();
      return [fromPopup, mail, file].map((x) => (x === null ? "null" : "window"));`);
    assert.deepEqual(r, ["null", "null", "null"]);
    await until(() => browser.opened().length === 3, "the browser");
    assert.equal(browser.opened()[2], "https://example.org/from-popup");
    await sleep(500);
    assert.equal(browser.opened().length, 3);
    assert.equal(await views(), 1);
  });
});
