// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createImportDialog, IMPORT_ACCEPT } from "./dialog";

function currentInput(): HTMLInputElement {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]');
  if (!input) throw new Error("no picker input");
  return input;
}

function choose(input: HTMLInputElement, names: string[]) {
  Object.defineProperty(input, "files", { value: names.map((n) => new File(["x"], n)), configurable: true });
  input.dispatchEvent(new Event("change"));
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

describe("browser picker", () => {
  function browser() {
    const importFiles = vi.fn(async (files: File[]) => files.length);
    const onLateImport = vi.fn();
    const dialog = createImportDialog({ isDesktop: () => false, importFiles, importPaths: vi.fn(), onLateImport });
    return { importFiles, onLateImport, open: dialog.openImportDialog };
  }

  it("offers every importable extension, hidden and multiple", () => {
    void browser().open();
    const input = currentInput();
    expect(input.accept).toBe(IMPORT_ACCEPT);
    expect(IMPORT_ACCEPT.split(",")).toHaveLength(14);
    expect(input.multiple).toBe(true);
    expect(input.style.display).toBe("none");
  });

  it("settles with the import's count on change and removes the input", async () => {
    const { open, importFiles } = browser();
    const done = open();
    choose(currentInput(), ["a.txt", "b.pdf"]);
    await expect(done).resolves.toBe(2);
    expect(importFiles).toHaveBeenCalledTimes(1);
    expect(document.querySelector("input")).toBeNull();
  });

  it("waits for a slow import after change even when focus returns", async () => {
    let finish!: (n: number) => void;
    const importFiles = vi.fn(() => new Promise<number>((r) => (finish = r)));
    const done = createImportDialog({ isDesktop: () => false, importFiles, importPaths: vi.fn() }).openImportDialog();
    window.dispatchEvent(new Event("focus"));
    choose(currentInput(), ["big.pdf"]);
    vi.advanceTimersByTime(5000);
    finish(1);
    await expect(done).resolves.toBe(1);
  });

  it("settles 0 on cancel", async () => {
    const { open } = browser();
    const done = open();
    currentInput().dispatchEvent(new Event("cancel"));
    await expect(done).resolves.toBe(0);
    expect(document.querySelector("input")).toBeNull();
  });

  it("settles 0 600 ms after focus without a choice, yet imports a late choice", async () => {
    const { open, importFiles, onLateImport } = browser();
    let result: number | undefined;
    void open().then((n) => (result = n));
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(599);
    expect(result).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toBe(0);
    choose(currentInput(), ["late.epub"]);
    await vi.waitFor(() => expect(onLateImport).toHaveBeenCalledWith(1));
    expect(importFiles).toHaveBeenCalledTimes(1);
  });

  it("a new picker replaces a lingering one", () => {
    const { open } = browser();
    void open();
    void open();
    expect(document.querySelectorAll("input")).toHaveLength(1);
  });
});

describe("desktop dialog", () => {
  it.each([
    ["/b/a.pdf", ["/b/a.pdf"], 1],
    [["/b/a.pdf", "/b/c.txt"], ["/b/a.pdf", "/b/c.txt"], 2],
    [null, null, 0],
    [[], null, 0],
  ])("a choice of %j imports %j", async (picked, paths, count) => {
    const importPaths = vi.fn(async (p: string[]) => p.length);
    const openNative = vi.fn(async () => picked);
    const dialog = createImportDialog({ isDesktop: () => true, openNative, importPaths, importFiles: vi.fn() });
    await expect(dialog.openImportDialog()).resolves.toBe(count);
    expect(openNative).toHaveBeenCalledWith({ multiple: true, filters: [{ name: "书籍", extensions: expect.arrayContaining(["pdf", "zip"]) }] });
    if (paths) expect(importPaths).toHaveBeenCalledWith(paths);
    else expect(importPaths).not.toHaveBeenCalled();
  });

  it("a dialog that throws is logged and counts 0", async () => {
    const err = vi.spyOn(console, "error").mockImplementation(() => {});
    const dialog = createImportDialog({ isDesktop: () => true, openNative: () => Promise.reject(new Error("no portal")), importPaths: vi.fn(), importFiles: vi.fn() });
    await expect(dialog.openImportDialog()).resolves.toBe(0);
    expect(err).toHaveBeenCalledWith("打开文件对话框失败", expect.any(Error));
  });
});
