// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { fakeBridge } from "../host/fakeBridge";

vi.mock("../host/bridge", async (actual) => ({ ...(await actual<object>()), ...(await import("../host/fakeBridge")).fakeBridgeModule() }));

import { replaceOcrQueue } from "./ocrQueue";
import { badgeView } from "./OcrScanBadge";
import { OcrScanBadge, OcrToast, OcrInstallGuide, ReaderOcrBadge, ocrSourceOf } from "./index";
import { createOcrTrigger } from "./trigger";
import { fakeOcrClient, PROBE_OK, settle } from "./testkit";
import type { OcrJobState } from "./queue";
import type { OcrProbe } from "../host/ocr";

const NO_ENGINE: OcrProbe = { ...PROBE_OK, available: false, engine: "none", detail: "未找到 Python 解释器" };

function freshQueue(probe: OcrProbe = PROBE_OK, confirm = () => true) {
  const fake = fakeOcrClient(probe);
  const queue = replaceOcrQueue({ client: fake.client, confirm, isDesktop: () => fakeBridge().state.desktop });
  return { fake, queue };
}

beforeEach(() => {
  fakeBridge().reset();
  localStorage.clear();
});
afterEach(() => cleanup());

describe("after an import", () => {
  const pdf = { id: "bk1", format: "pdf" as const, pageCount: 0, sourceRef: "/home/u/scan.pdf" };
  function trigger(scanned: boolean, pages: number, desktop = true) {
    const started: unknown[] = [];
    const flags: [string, boolean][] = [];
    const t = createOcrTrigger({
      check: async () => ({ pages, scanned }),
      writeFlag: (id, s) => flags.push([id, s]),
      isDesktop: () => desktop,
      startOcrWithConfirm: async (job) => void started.push(job),
    });
    return { t, started, flags };
  }
  it.each([
    ["an EPUB: no flag, nothing queued", { ...pdf, format: "epub" as const }, true, 9, true, [], []],
    ["a text PDF: flag 0", pdf, false, 9, true, [["bk1", false]], []],
    ["a scan in a browser: flag only", pdf, true, 9, false, [["bk1", true]], []],
    ["a scan without a file path: flag only", { ...pdf, sourceRef: "blob:x" }, true, 9, true, [["bk1", true]], []],
    ["a scan kept in the page's store: flag only", { ...pdf, sourceRef: "bk1" }, true, 9, true, [["bk1", true]], []],
    ["a scan on the desktop: queued with the checked page count", pdf, true, 120, true, [["bk1", true]], [{ bookId: "bk1", srcPath: "/home/u/scan.pdf", pages: 120 }]],
    ["an unreadable PDF: the stored count, flag 0", { ...pdf, pageCount: 7 }, false, 0, true, [["bk1", false]], []],
  ])("%s", async (_, book, scanned, pages, desktop, flags, started) => {
    const r = trigger(scanned, pages, desktop);
    await r.t(book, new Uint8Array([1]));
    expect(r.flags).toEqual(flags);
    expect(r.started).toEqual(started);
  });

  it("a 120-page scan asks first; declining leaves flag 1, the book idle and the badge offering 未解析", async () => {
    const confirm = vi.fn(() => false);
    const { fake, queue } = freshQueue(PROBE_OK, confirm);
    const t = createOcrTrigger({
      check: async () => ({ pages: 120, scanned: true }),
      writeFlag: (id, s) => localStorage.setItem(`qm.scan.${id}`, s ? "1" : "0"),
      isDesktop: () => true,
      startOcrWithConfirm: queue.startOcrWithConfirm,
    });
    await t(pdf, new Uint8Array([1]));
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem("qm.scan.bk1")).toBe("1");
    expect(fake.starts).toHaveLength(0);
    render(<OcrScanBadge bookId="bk1" srcPath="/home/u/scan.pdf" pages={120} />);
    await act(settle);
    expect(screen.getByRole("button").textContent).toBe("扫描版 · 未解析");
  });
});

describe("scan badge", () => {
  const st = (over: Partial<OcrJobState>): OcrJobState => ({ phase: "idle", page: 0, total: 0, warns: [], ...over });
  it.each([
    ["browser", false, st({ phase: "done" }), PROBE_OK, "muted", "扫描版", "浏览器版没有本地 OCR 运行时，请使用桌面客户端"],
    ["done", true, st({ phase: "done" }), NO_ENGINE, "done", "扫描版 · 已解析", "已注入不可见文字层：可搜索、可拖选、可划线"],
    ["starting", true, st({ phase: "running", page: 3, total: 10, stage: "starting" }), PROBE_OK, "busy", "解析中 3/10 · 启动中", "30%（点此取消）"],
    ["loading", true, st({ phase: "running", page: 0, total: 10, stage: "loading" }), PROBE_OK, "busy", "解析中 0/10 · 加载模型", "0%（点此取消）"],
    ["queued, total unknown", true, st({ phase: "queued" }), PROBE_OK, "busy", "解析中 0/0", "0%（点此取消）"],
    ["unsupported", true, st({ phase: "unsupported", error: "没有可用的 OCR 引擎" }), PROBE_OK, "warn", "扫描版 · 需 OCR 引擎", "没有可用的 OCR 引擎（点击查看安装指引）"],
    ["probe unavailable", true, st({}), NO_ENGINE, "warn", "扫描版 · 需 OCR 引擎", "未找到 Python 解释器（点击查看安装指引）"],
    ["probe unavailable, no detail", true, st({}), { ...NO_ENGINE, detail: "" }, "warn", "扫描版 · 需 OCR 引擎", "未安装 OCR 引擎（点击查看安装指引）"],
    ["failed", true, st({ phase: "failed", error: "坏了" }), PROBE_OK, "idle", "扫描版 · 未解析", "上次失败：坏了（点击重试）"],
    ["idle", true, st({}), PROBE_OK, "idle", "扫描版 · 未解析", "点击解析文字层：解析后可搜索、拖选、划线"],
  ])("%s", (_, desktop, state, probe, kind, text, title) => {
    expect(badgeView(desktop, state, probe)).toEqual({ kind, text, title });
  });

  it("starts OCR of the book's own file, shows its progress, and cancels it on a click", async () => {
    const { fake } = freshQueue();
    render(<ReaderOcrBadge book={{ id: "bk1", sourceRef: "/data/ocr/bk1.pdf", originRef: "/home/u/scan.pdf", pageCount: 10 }} />);
    await act(settle);
    fireEvent.click(screen.getByRole("button"));
    await act(settle);
    expect(fake.starts[0].req).toEqual({ bookId: "bk1", srcPath: "/home/u/scan.pdf", maxPages: 0 });
    await act(async () => {
      fake.starts[0].resolve("t1");
      await settle();
      fake.progress("t1", 3, 10, "starting");
    });
    const busy = screen.getByRole("button");
    expect([busy.className, busy.textContent, busy.title]).toEqual(["scan-badge busy", "解析中 3/10 · 启动中", "30%（点此取消）"]);
    fireEvent.click(busy);
    await act(settle);
    expect(fake.client.cancel).toHaveBeenCalledWith("t1");
    expect(screen.getByRole("button").textContent).toBe("扫描版 · 未解析");
  });

  it.each([
    ["an OCR'd copy: its own file", { sourceRef: "/data/ocr/a.pdf", originRef: "/b/a.pdf" }, true, "/b/a.pdf"],
    ["a file path", { sourceRef: "/b/a.pdf" }, true, "/b/a.pdf"],
    ["a blob address", { sourceRef: "blob:x" }, true, ""],
    ["a browser", { sourceRef: "/b/a.pdf" }, false, ""],
  ])("OCR reads %s", (_, book, desktop, want) => {
    expect(ocrSourceOf(book, desktop)).toBe(want);
  });
});

describe("install guide", () => {
  it("opens by itself once without an engine; Escape closes it before other handlers and records the dismissal", async () => {
    freshQueue(NO_ENGINE);
    const other = vi.fn();
    window.addEventListener("keydown", other);
    const book = { id: "bk1", sourceRef: "/b/a.pdf", pageCount: 3 };
    const { unmount } = render(<ReaderOcrBadge book={book} />);
    await act(settle);
    const dialog = screen.getByRole("dialog", { name: "OCR 环境安装指引" });
    expect(dialog.parentElement!.parentElement).toBe(document.body);
    expect(screen.getByText("当前状态：未找到 Python 解释器")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(other).not.toHaveBeenCalled();
    expect(localStorage.getItem("qm.ocr.guide.dismissed")).toBe("1");
    window.removeEventListener("keydown", other);
    unmount();

    render(<ReaderOcrBadge book={book} />);
    await act(settle);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("opened from the badge it records no dismissal; a press on the mask closes it", async () => {
    localStorage.setItem("qm.ocr.guide.dismissed", "1");
    freshQueue(NO_ENGINE);
    render(<OcrScanBadge bookId="bk1" srcPath="/b/a.pdf" pages={3} />);
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "扫描版 · 需 OCR 引擎" }));
    fireEvent.pointerDown(screen.getByRole("dialog"));
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.pointerDown(document.querySelector(".ocr-guide-mask")!);
    expect(screen.queryByRole("dialog")).toBeNull();
    localStorage.clear();
    fireEvent.click(screen.getByRole("button", { name: "扫描版 · 需 OCR 引擎" }));
    fireEvent.click(screen.getByText("知道了"));
    expect(localStorage.getItem("qm.ocr.guide.dismissed")).toBeNull();
  });

  it("copies a command and says so for 1.4 s; a failed copy changes nothing", async () => {
    vi.useFakeTimers();
    try {
      const writeText = vi.fn(async (_text: string) => undefined);
      Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
      render(<OcrInstallGuide open onClose={() => undefined} />);
      const [win, unix] = screen.getAllByText("复制");
      await act(async () => fireEvent.click(unix));
      expect(writeText.mock.calls[0][0]).toMatch(/^curl -fsSLo \/tmp\/install-ocr\.sh .*\/download\/install-ocr\.sh && .*shasum -a 256 -c - && MIRROR=\S+ bash \/tmp\/install-ocr\.sh$/);
      expect(unix.textContent).toBe("✓ 已复制");
      await act(async () => vi.advanceTimersByTime(1399));
      expect(unix.textContent).toBe("✓ 已复制");
      await act(async () => vi.advanceTimersByTime(1));
      expect(unix.textContent).toBe("复制");
      writeText.mockRejectedValueOnce(new Error("denied"));
      await act(async () => fireEvent.click(win));
      expect(win.textContent).toBe("复制");
      expect(writeText.mock.calls[1][0]).toMatch(/Get-FileHash \$f -Algorithm SHA256.*-ne .*throw.*-File \$f$/);
      expect(screen.getByText("sudo apt install fonts-noto-cjk")).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("OCR toast", () => {
  it("shows nothing while nothing runs, then one line per book in order, and retries a failed one", async () => {
    const { fake, queue } = freshQueue();
    const { container } = render(<OcrToast titles={new Map([["a", "论语"]])} />);
    await act(settle);
    expect(container.innerHTML).toBe("");
    const long = "错".repeat(120);
    await act(async () => {
      await queue.enqueueOcr({ bookId: "a", srcPath: "/a.pdf", pages: 10 });
      await queue.enqueueOcr({ bookId: "b", srcPath: "/b.pdf", pages: 4 });
      fake.starts[0].resolve("t1");
      await settle();
      fake.progress("t1", 7, 10);
    });
    const lines = () => [...container.querySelectorAll(".ocr-toast-item")].map((el) => el.textContent);
    expect(lines()).toEqual(["正在解析文字层 · 论语第 7 / 10 页 · 文字识别中取消", "排队中 · 扫描件共 4 页，等待前一个任务完成取消"]);
    expect((container.querySelector(".ocr-toast-fill") as HTMLElement).style.width).toBe("70%");
    expect(container.querySelector(".ocr-toast")!.getAttribute("role")).toBe("status");
    await act(async () => {
      fake.error("t1", "OCR_FAILED", long);
      await settle();
    });
    expect(container.querySelector(".ocr-toast-item.failed .ocr-toast-line")!.textContent).toBe("错".repeat(90));
    expect(container.querySelectorAll(".ocr-dot.failed, .ocr-dot.queued")).toHaveLength(2);
    await act(async () => {
      fireEvent.click(screen.getByText("重试"));
      await settle();
    });
    expect(queue.getOcrState("a").phase).toBe("queued");
  });
});
