// OCR and export commands in the running app: the page calls them through the bridge and receives
// the OCR events of a fake pipeline script.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync, existsSync, readFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const tmp = process.env.QM_TEST_TMP;
const home = process.env.HOME;
const runScenario = join(tmp, "run.txt");
const probeScenario = join(tmp, "probe.txt");
const src = join(tmp, "scan.pdf");

describe("OCR and export commands", () => {
  let app;
  before(async () => {
    writeFileSync(src, "%PDF-1.4 scanned");
    writeFileSync(probeScenario, '{"engines":{"paddle":false,"tesseract":true},"python":"3.11.2"}\n');
    writeFileSync(join(tmp, "dialogs.json"), JSON.stringify([{ dialog: "open", answer: [src] }]));
    app = await startApp({
      env: {
        QM_TEST_DIALOG_SCRIPT: join(tmp, "dialogs.json"),
        QUILLMAR_RESOURCE_DIR: join(here, "../fixtures/ocr-res"),
        QUILLMAR_PYTHON: "/usr/bin/python3",
        FAKE_OCR_SCENARIO: runScenario,
        FAKE_OCR_PROBE_SCENARIO: probeScenario,
      },
    });
    // the scan is a book the user chose: only such files may be OCR sources
    assert.deepEqual((await app.invoke("plugin:dialog|open", { options: {} })).value, src);
  });
  after(async () => {
    await app?.close();
  });

  // Starts a run in the page and collects its events until a terminal one (or the cancel below).
  const runInPage = (args, { cancel = false } = {}) =>
    app.run(
      `const [args, cancel] = arguments;
      const ipc = window.__QUILLMAR_IPC__;
      const events = [];
      const names = ["ocr:progress", "ocr:warn", "ocr:error", "ocr:done"];
      const ids = names.map((n) => [n, ipc.listen(n, (e) => events.push({ event: n, ...e.payload }))]);
      const taskId = await ipc.invoke("ocr_start", args);
      const mine = () => events.filter((e) => e.taskId === taskId);
      const wait = async (pred) => {
        const t0 = Date.now();
        while (!pred() && Date.now() - t0 < 20000) await new Promise((r) => setTimeout(r, 20));
      };
      let cancels = [];
      if (cancel) {
        await wait(() => mine().length > 0);
        cancels.push(await ipc.invoke("ocr_cancel", { taskId }));
        cancels.push(await ipc.invoke("ocr_cancel", { taskId }));
      }
      await wait(() => mine().some((e) => e.event === "ocr:done" || e.event === "ocr:error"));
      ids.forEach(([n, id]) => ipc.unlisten(n, id));
      return { taskId, events: mine(), cancels };`,
      args,
      cancel,
    );

  it("probes the pipeline", async () => {
    const r = await app.invoke("ocr_probe", {});
    assert.deepEqual(r.value, {
      available: true,
      engine: "tesseract",
      python: "/usr/bin/python3",
      version: "3.11.2",
      detail: "引擎 tesseract 可用",
      script: join(here, "../fixtures/ocr-res/ocr/ocr_pipeline.py"),
    });
  });

  it("runs the pipeline and sends its lines as events, in order", async () => {
    writeFileSync(
      runScenario,
      [
        '{"type":"start","total":2}',
        '{"type":"progress","page":1,"total":2,"stage":"ocr","lines":3,"ms":40}',
        '{"type":"warn","page":2,"message":"timeout"}',
        '{"type":"done","out":"/x.pdf","pages":2,"engine":"tesseract","failed":[2],"bytesIn":1,"bytesOut":2,"delta":1,"ms":90}',
      ].join("\n") + "\n",
    );
    const r = await runInPage({ bookId: "bk1", srcPath: src, dpi: 200, maxPages: 0, resume: true, engine: "auto" });
    assert.match(r.taskId, /^ocr-bk1-\d+$/);
    const taskId = r.taskId;
    assert.deepEqual(r.events, [
      { event: "ocr:progress", taskId, page: 0, total: 2, stage: "starting", lines: 0, ms: 0 },
      { event: "ocr:progress", taskId, page: 1, total: 2, stage: "ocr", lines: 3, ms: 40 },
      { event: "ocr:warn", taskId, code: "PAGE_FAILED", message: "第 2 页识别失败：timeout" },
      { event: "ocr:done", taskId, out: "/x.pdf", pages: 2, engine: "tesseract", failed: [2], bytesIn: 1, bytesOut: 2, delta: 1, ms: 90 },
    ]);
  });

  it("cancels a run: true, then false, and the run ends with EXIT_NONZERO", async () => {
    writeFileSync(runScenario, '{"type":"start","total":9}\n#!hang\n');
    const r = await runInPage({ bookId: "bk2", srcPath: src }, { cancel: true });
    assert.deepEqual(r.cancels, [true, false]);
    const last = r.events.at(-1);
    assert.equal(last.event, "ocr:error");
    assert.equal(last.code, "EXIT_NONZERO");
  });

  it("refuses a source the user did not choose", async () => {
    const other = join(tmp, "other.pdf");
    writeFileSync(other, "%PDF-1.4 private");
    const r = await app.invoke("ocr_start", { bookId: "bk5", srcPath: other });
    assert.equal(r.error, `源文件未经授权：${other}（请在导入对话框中选择它）`);
  });

  it("refuses a missing source", async () => {
    const r = await app.invoke("ocr_start", { bookId: "bk3", srcPath: join(tmp, "nope.pdf") });
    assert.deepEqual(r, { ok: false, error: `源文件不存在：${join(tmp, "nope.pdf")}`, isError: false });
  });

  it("finds and discards a book's output", async () => {
    assert.equal((await app.invoke("ocr_output_path", { bookId: "bk4" })).value, null);
    const out = join(home, ".quillmar/ocr/bk4.pdf");
    writeFileSync(out, "%PDF");
    writeFileSync(out + ".json", "{}");
    assert.equal((await app.invoke("ocr_output_path", { bookId: "bk4" })).value, out);
    assert.equal((await app.invoke("ocr_discard", { bookId: "bk4" })).value, true);
    assert.equal(existsSync(out) || existsSync(out + ".json"), false);
    assert.equal((await app.invoke("ocr_output_path", { bookId: ".." })).value, null);
  });

  it("saves into the export folder, refuses paths the save dialog did not return, reveals only what exists", async () => {
    mkdirSync(join(home, "Downloads"), { recursive: true });
    const saved = await app.invoke("save_export_fallback", { filename: "a:b.md", data: [104, 105] });
    assert.equal(saved.value, join(home, "Downloads/Quillmar 导出/a_b.md"));
    assert.equal(readFileSync(saved.value, "utf8"), "hi");
    const again = await app.invoke("save_export_fallback", { filename: "a:b.md", data: [104, 105] });
    assert.equal(again.value, join(home, "Downloads/Quillmar 导出/a_b (2).md"));

    const target = join(home, "evil.sh");
    const refused = await app.invoke("write_export_file", { path: target, data: [1] });
    assert.equal(refused.error, "写入失败：路径未经保存对话框授权");
    assert.equal(existsSync(target), false);
    assert.equal((await app.invoke("write_export_file", { path: "  ", data: [1] })).error, "保存路径为空");

    const gone = await app.invoke("reveal_export_file", { path: join(home, "gone.md") });
    assert.equal(gone.error, "文件不存在（可能已被移动或删除）");
  });
});
