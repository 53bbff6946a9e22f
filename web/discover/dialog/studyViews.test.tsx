// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { BookMeta, ReadingSession } from "../../store";

const records = vi.hoisted(() => ({ books: [] as unknown[], sessions: [] as unknown[], progress: [] as unknown[] }));
vi.mock("../../store", async () => {
  const actual = await vi.importActual<typeof import("../../store")>("../../store");
  const repo = {
    listBooks: () => records.books,
    listProgress: () => records.progress,
    listMarksAll: () => [],
    listReadingSessions: () => records.sessions,
    listCards: () => [],
  };
  return { ...actual, repo };
});
vi.mock("../../host/save", async () => {
  const actual = await vi.importActual<typeof import("../../host/save")>("../../host/save");
  return { ...actual, saveExportText: vi.fn() };
});

import { saveExportText } from "../../host/save";
import { LearningReportView } from "../report/LearningReportView";
import { CrossBookView } from "../compare/CrossBookView";
import type { loadManyFullText } from "../../ai";

afterEach(cleanup);

const book = (id: string, title: string): BookMeta => ({ id, title, author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id });

describe("the learning report window", () => {
  it.each([
    [{ ok: false, canceled: true }, null],
    [{ ok: true, target: "/home/u/学习报告.md" }, "已导出：/home/u/学习报告.md"],
    [{ ok: false, error: "磁盘已满" }, "导出失败：磁盘已满"],
  ])("export answers %o with %s", async (saved, message) => {
    records.sessions = [{ bookId: "b1", startedAt: Date.now(), durationSec: 600 } satisfies ReadingSession];
    vi.mocked(saveExportText).mockResolvedValueOnce(saved);
    render(<LearningReportView onOpenBook={() => undefined} onClose={() => undefined} />);
    fireEvent.click(screen.getByText("导出 Markdown"));
    await waitFor(() => expect(saveExportText).toHaveBeenCalled());
    const [name, text, label, ext] = vi.mocked(saveExportText).mock.lastCall!;
    expect([name, label, ext]).toEqual([expect.stringMatching(/^学习报告-\d{4}-\d\d-\d\d 至 \d{4}-\d\d-\d\d\.md$/), "Markdown", "md"]);
    expect(text).toContain("- 本期：10 分钟（活跃 1 天）");
    await act(async () => undefined);
    expect(document.querySelector(".st-toast")?.textContent ?? null).toBe(message);
  });

  it("switches the period, counts the gaps on the data tab, and closes on Escape", () => {
    records.sessions = [];
    const onClose = vi.fn();
    render(<LearningReportView onOpenBook={() => undefined} onClose={onClose} />);
    expect(document.querySelector(".st-stats")?.textContent).toBe("本期 0 分钟 · 活跃 0 天 · 划线 0 条 · 卡片正确率 暂无");
    fireEvent.click(screen.getByText("全部"));
    expect(document.querySelector(".st-title h2")?.textContent).toBe("学习报告（全部时间）");
    fireEvent.click(screen.getByText("数据说明 3"));
    expect(document.querySelector(".st-warn")?.textContent).toContain("无法计算");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a book with progress links to the book", () => {
    records.books = [book("b1", "边城"), book("b2", "未读")];
    records.progress = [{ bookId: "b1", page: 3, ratio: 0.25, updatedAt: 1 }];
    const onOpenBook = vi.fn();
    render(<LearningReportView onOpenBook={onOpenBook} onClose={() => undefined} />);
    expect(document.querySelector(".st-bar-meta")?.textContent).toBe("25%（第 3/? 页）");
    fireEvent.click(screen.getByText("《边城》"));
    expect(onOpenBook).toHaveBeenCalledWith("b1");
    records.books = [];
    records.progress = [];
  });
});

describe("the cross-book window", () => {
  const full = (text: string) => ({ text, truncated: false, chapters: [] });

  it("with one book selected: the toast, and no reading", () => {
    records.books = [book("a", "甲"), book("b", "乙")];
    const load = vi.fn();
    render(<CrossBookView onOpenBook={() => undefined} onClose={() => undefined} loadTexts={load} />);
    fireEvent.click(screen.getByText("乙"));
    expect(document.querySelector(".st-stats")?.textContent).toBe("书架共 2 本，已选 1 本");
    fireEvent.click(screen.getByText("开始关联"));
    expect(load).not.toHaveBeenCalled();
    expect(document.querySelector(".st-toast")?.textContent).toBe("至少选两本书才能做跨书关联");
  });

  it("reads the first three books, lists the one it could not read, and shows the tabs of the result", async () => {
    records.books = [book("a", "甲书"), book("b", "乙书"), book("c", "丙书"), book("d", "丁书")];
    const busy: string[] = [];
    let release = () => {};
    const load = vi.fn<typeof loadManyFullText>(async (books, onProgress) => {
      books.forEach((b, i) => onProgress?.(i, books.length, b.title));
      await new Promise<void>((ok) => (release = ok));
      onProgress?.(books.length, books.length, "");
      return {
        loaded: [
          { bookId: "a", title: "甲书", author: "", full: full("我读过乙书。") },
          { bookId: "b", title: "乙书", author: "", full: full("正文。") },
        ],
        failed: [{ book: books[2], reason: "文件缺失" }],
      };
    });
    render(<CrossBookView onOpenBook={() => undefined} onClose={() => undefined} loadTexts={load} />);
    fireEvent.click(screen.getByText("开始关联"));
    busy.push(document.querySelector(".st-busy")?.textContent ?? "");
    await act(async () => release());
    expect(load.mock.calls[0][0].map((b) => b.id)).toEqual(["a", "b", "c"]);
    expect(busy).toEqual(["正在读取 3/3：丙书"]);
    expect(document.querySelector(".st-busy")).toBeNull();
    expect(document.querySelector(".st-warn")?.textContent).toBe("以下书读不了文本，已跳过：《丙书》（文件缺失）");
    expect([...document.querySelectorAll(".st-tabs .seg-btn")].map((b) => b.textContent)).toEqual(["概念 0", "观点对比 0", "书间提及 1", "知识缺口 0"]);
    fireEvent.click(screen.getByText("书间提及 1"));
    expect(document.querySelector(".cb-citation")?.textContent).toBe("《甲书》提到了《乙书》我读过乙书。");
  });

  it("with fewer than two readable books: the failures and the toast, no result", async () => {
    records.books = [book("a", "甲书"), book("b", "乙书")];
    const load = vi.fn<typeof loadManyFullText>(async (books) => ({ loaded: [], failed: books.map((b) => ({ book: b, reason: "无文本" })) }));
    render(<CrossBookView onOpenBook={() => undefined} onClose={() => undefined} loadTexts={load} />);
    await act(async () => fireEvent.click(screen.getByText("开始关联")));
    expect(document.querySelector(".st-toast")?.textContent).toBe("可读的书不足两本，无法做跨书关联");
    expect(document.querySelector(".st-warn")?.textContent).toBe("以下书读不了文本，已跳过：《甲书》（无文本）；《乙书》（无文本）");
    expect(document.querySelector(".st-tabs")).toBeNull();
  });
});
