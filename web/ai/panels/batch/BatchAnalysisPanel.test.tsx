// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BookMeta } from "../../../store/records";
import { BatchAnalysisPanel } from "./BatchAnalysisPanel";
import type { BatchDeps } from "./queue";

afterEach(cleanup);

const book = (id: string, title: string, author: string, format: string): BookMeta =>
  ({ id, title, author, format, size: 1, pageCount: 0, cover: null, addedAt: 0, lastReadAt: null, sourceRef: `/b/${id}` }) as BookMeta;
const BOOKS = [book("a", "原则", "达利欧", "epub"), book("b", "置身事内", "", "pdf")];

/** Deps whose poll pauses wait until `release` is called. */
function heldDeps() {
  let release: () => void = () => {};
  let gate = new Promise<void>((ok) => (release = ok));
  const deps: BatchDeps = {
    loadText: async () => ({ text: "正文" }),
    createTask: async (r) => ({ taskId: `t-${r.bookId}`, total: 4 }),
    getTask: async () => ({ status: "done", done: 4, total: 4 }),
    getResult: async (id) => ({ chapters: [{ idx: 0, title: "", content: id }] }),
    cancelTask: vi.fn(async () => undefined),
    sleep: () => gate,
    now: () => 0,
  };
  return {
    deps,
    release: () => {
      release();
      gate = Promise.resolve();
    },
  };
}

describe("BatchAnalysisPanel", () => {
  it("lets the user tick books, then shows the queue, the downloads and the ZIP", async () => {
    const { deps, release } = heldDeps();
    const save = vi.fn(async () => undefined);
    const onClose = vi.fn();
    const { container } = render(<BatchAnalysisPanel books={BOOKS} onClose={onClose} deps={deps} save={save} />);
    expect(screen.getByText("选择要拆解的书（本次上限 2 本）。")).toBeTruthy();
    expect(screen.getByText("达利欧 · EPUB")).toBeTruthy();
    expect(screen.getByText("— · PDF")).toBeTruthy();
    const startButton = () => screen.getByText(/^开始拆解/) as HTMLButtonElement;
    expect(startButton().disabled).toBe(true);
    fireEvent.click(screen.getByText("全选"));
    expect(screen.getByText("已选 2 本")).toBeTruthy();
    fireEvent.click(screen.getByText("清空"));
    fireEvent.click(screen.getAllByRole("checkbox")[1]);
    fireEvent.click(screen.getAllByRole("checkbox")[0]);
    expect(startButton().textContent).toBe("开始拆解（2 本）");
    fireEvent.click(startButton());

    await waitFor(() => expect(screen.getAllByText("拆解中")).toHaveLength(2));
    expect(screen.getByText("已完成 0 / 2")).toBeTruthy();
    expect(screen.getByText("全部取消")).toBeTruthy();
    expect((screen.getByText("拆解中…") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(container.querySelector(".batch-mask")!);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => release());
    await waitFor(() => expect(screen.getByText("已完成 2 / 2")).toBeTruthy());
    expect(screen.queryByText("全部取消")).toBeNull();
    fireEvent.click(screen.getAllByText("下载 Markdown")[1]);
    expect(save).toHaveBeenLastCalledWith("置身事内.md", "# 置身事内\n\n## 第 1 章\n\nt-b\n", "text/markdown");
    fireEvent.click(screen.getByText("打包下载（2 本）"));
    expect(save).toHaveBeenLastCalledWith(expect.stringMatching(/^quillmar-batch-\d{4}-\d\d-\d\d\.zip$/), expect.any(Uint8Array), "application/zip");
    fireEvent.click(screen.getByText("关闭"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("cancels every running task from 全部取消", async () => {
    const { deps } = heldDeps();
    render(<BatchAnalysisPanel books={BOOKS} onClose={() => undefined} deps={deps} save={vi.fn()} />);
    fireEvent.click(screen.getByText("全选"));
    fireEvent.click(screen.getByText("开始拆解（2 本）"));
    await waitFor(() => expect(screen.getAllByText("拆解中")).toHaveLength(2));
    fireEvent.click(screen.getByText("全部取消"));
    expect(vi.mocked(deps.cancelTask).mock.calls.map((c) => c[0])).toEqual(["t-a", "t-b"]);
  });
});
