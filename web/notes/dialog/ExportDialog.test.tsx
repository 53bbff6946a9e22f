// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";

vi.mock("../../host/save", async () => {
  const actual = await vi.importActual<typeof import("../../host/save")>("../../host/save");
  return { ...actual, saveExportText: vi.fn(), downloadFile: vi.fn(async () => undefined) };
});

import { saveExportText } from "../../host/save";
import { newStore, newWorld } from "../../store/testkit";
import { BOOKS, BOOKMARKS, MARKS } from "../annotations/fixture";
import { createBackup } from "../backup/backup";
import { ExportServicesContext } from "./context";
import { ExportDialog } from "./ExportDialog";
import { RESTORE_CONFIRM } from "./BackupSection";
import type { ExportServices } from "./services";

afterEach(cleanup);

async function setup(confirmAnswer = true) {
  const store = newStore(newWorld());
  await store.initRepository(null);
  store.repo.saveBooks(BOOKS);
  store.repo.saveMarks(MARKS);
  store.repo.setBookmarks(BOOKMARKS);
  const order: string[] = [];
  const services: ExportServices = {
    repo: store.repo,
    persist: vi.fn(async () => {
      order.push("persist");
    }),
    reload: vi.fn(() => order.push("reload")),
    confirm: vi.fn(() => confirmAnswer),
    loadBlocks: vi.fn(async (book: { id: string; title: string; format: string }) =>
      book.id === "p"
        ? { title: book.title, format: "pdf", isScanned: true, blocks: [] }
        : book.id === "f"
          ? { title: "流式书（已读）", format: "epub", isScanned: false, blocks: [{ type: "h1", text: "书名" }, { type: "img", alt: "cover.png" }, { type: "p", text: "正文" }] }
          : null,
    ),
  };
  const onClose = vi.fn();
  const ui = (bookId?: string) => (
    <ExportServicesContext.Provider value={services}>
      <ExportDialog bookId={bookId} onClose={onClose} />
    </ExportServicesContext.Provider>
  );
  return { store, services, order, onClose, ui };
}

describe("ExportDialog", () => {
  it("for one book: no range choice, the counts and preview of that book alone, no package without the library", async () => {
    const { ui } = await setup();
    render(ui("p"));
    expect(screen.getByTestId("exp-scope").textContent).toBe("范围：仅《PDF 书》");
    expect(screen.queryByText("最近 7 天")).toBeNull();
    expect(screen.getByTestId("exp-counts").textContent).toBe("1 本书 · 划线 2（笔记 1）· 书签 0");
    expect(screen.getByTestId("exp-preview").textContent).toContain("## 《PDF 书》 — 甲");
    expect((screen.getByTestId("book-export-with-file") as HTMLButtonElement).disabled).toBe(true);
  });

  it("the platform tab offers share images of the highlights in scope", async () => {
    const { ui } = await setup();
    render(ui("p"));
    fireEvent.click(screen.getByRole("tab", { name: "平台模板" }));
    // the tab loads its renderers on first opening
    const cards = await screen.findByTestId("quote-cards", {}, { timeout: 15000 });
    expect(cards.textContent).toContain("#不是标题");
    expect(cards.textContent).not.toContain("章节里");
  });

  it("the platform tab checks the post, applies the card's rewrites in the editor and takes a title from the lab", async () => {
    const { ui } = await setup();
    render(ui("p"));
    fireEvent.click(screen.getByRole("tab", { name: "平台模板" }));
    const card = await screen.findByTestId("compliance-card", {}, { timeout: 15000 });
    expect(card.textContent).toContain("第一");
    fireEvent.click(screen.getByText("改「靠前」"));
    await waitFor(() => expect(screen.getByTestId("compliance-card").textContent).not.toContain("改「靠前」"));
    expect(document.querySelector(".exp-platform")!.textContent).toContain("✍️ 靠前句");
    fireEvent.click(screen.getByText("打开标题实验室（公式库 + 选题角度）"));
    fireEvent.click(screen.getByText("反方观点"));
    expect((screen.getByTestId("exp-post-title") as HTMLInputElement).value).toBe("《PDF 书》有个观点，我觉得不完全对");
    screen.getByText("已回填：《PDF 书》有个观点，我觉得不完全对");
  });

  it("checks the books in scope before export: a summary, one card per book, the unreadable one with its error", async () => {
    const { ui } = await setup();
    render(ui());
    fireEvent.click(screen.getByText("运行检查"));
    const summary = await screen.findByTestId("exp-check-summary");
    expect([...summary.querySelectorAll(".exp-check-counts span")].map((e) => e.textContent)).toEqual(["检查 3 本", "平均分 61", "必须处理 1", "建议 1", "可优化 0"]);
    expect(summary.textContent).toContain("《流式书（已读）》 95");
    expect(summary.textContent).toContain("3 块 · 1 标题 · 1 图 · 0 链接");
    expect(summary.textContent).toContain("建议处理 alt 是文件名 图片的 alt 是文件名（\"cover.png\"）");
    expect(summary.textContent).toContain("《空书》 无法读取文本（文件缺失，或 PDF 无文字层）");
    expect(summary.querySelector(".score-bad")).toBeNull();
    screen.getByText("重新检查");
  });

  it("the whole library: range choices; the preview follows the format; print options only for HTML and print", async () => {
    const { ui } = await setup();
    render(ui());
    expect(screen.getByTestId("exp-counts").textContent).toBe("3 本书 · 划线 4（笔记 1）· 书签 1");
    expect(screen.queryByTestId("exp-print-options")).toBeNull();
    fireEvent.click(screen.getByText("JSON"));
    expect(screen.getByTestId("exp-preview").textContent).toContain('"app": "Quillmar"');
    fireEvent.click(screen.getByText("PDF(打印)"));
    expect(screen.getByTestId("exp-print-options")).toBeTruthy();
    expect(screen.getByTestId("exp-preview").querySelector(".exp-paper nav.toc")).toBeTruthy();
    fireEvent.click(screen.getByText("最近 7 天"));
    expect(screen.getByTestId("exp-preview").textContent).toBe("（当前范围没有可导出的批注）");
    fireEvent.click(screen.getByText("自定义"));
    expect(screen.getByTestId("exp-from")).toBeTruthy();
  });

  it("backup: a cancelled save says nothing, a failed one says so, a saved one confirms", async () => {
    const { ui } = await setup();
    render(ui());
    const save = vi.mocked(saveExportText);
    const click = async () => {
      await act(async () => fireEvent.click(screen.getByTestId("exp-backup-export")));
    };
    save.mockResolvedValueOnce({ ok: false, canceled: true });
    await click();
    expect(screen.queryByTestId("exp-backup-msg")).toBeNull();
    save.mockResolvedValueOnce({ ok: false, error: "保存失败：磁盘已满" });
    await click();
    expect(screen.getByTestId("exp-backup-msg").textContent).toBe("导出失败：保存失败：磁盘已满");
    save.mockResolvedValueOnce({ ok: true, target: "/h/b.json" });
    await click();
    expect(screen.getByTestId("exp-backup-msg").textContent).toBe("已导出完整备份（书架 / 进度 / 笔记 / 高亮 / 设置）。");
    const [name, text, , ext] = save.mock.calls[0];
    expect(name).toMatch(/^quillmar-backup-\d{4}-\d{2}-\d{2}\.json$/);
    expect(ext).toBe("json");
    expect(JSON.parse(text).data.marks).toHaveLength(4);
  });

  it("restore: asks first, writes, persists, then reloads; a bad file leaves a message and no reload", async () => {
    {
      const { ui, services, order, store } = await setup();
      const backup = createBackup(store.repo);
      backup.data.marks = [...backup.data.marks, { ...MARKS[0], id: "new", text: "来自备份" }];
      render(ui());
      const choose = async (content: string) => {
        const input = screen.getByTestId("exp-backup-file") as HTMLInputElement;
        await act(async () => {
          fireEvent.change(input, { target: { files: [new File([content], "b.json", { type: "application/json" })] } });
        });
      };
      await choose("{nope");
      await waitFor(() => expect(screen.getByTestId("exp-backup-msg").textContent).toBe("恢复失败：文件不是有效的 JSON"));
      await choose(JSON.stringify({ app: "Other" }));
      await waitFor(() => expect(screen.getByTestId("exp-backup-msg").textContent).toBe("恢复失败：无效的备份文件（app/format/data 不匹配）"));
      expect(services.confirm).toHaveBeenCalledWith(RESTORE_CONFIRM);
      await choose(JSON.stringify(backup));
      await waitFor(() => expect(screen.getByTestId("exp-backup-msg").textContent).toBe("恢复成功，正在刷新…"));
      expect(store.repo.listMarksAll().map((m) => m.id)).toContain("new");
      expect(order).toEqual(["persist"]);
      await waitFor(() => expect(order).toEqual(["persist", "reload"]), { timeout: 3000 });
    }
  });

  it("restore refused at the question changes nothing", async () => {
    const { ui, store, services } = await setup(false);
    render(ui());
    const before = store.repo.listMarksAll().length;
    await act(async () => {
      fireEvent.change(screen.getByTestId("exp-backup-file"), { target: { files: [new File(["{}"], "b.json")] } });
    });
    expect(store.repo.listMarksAll()).toHaveLength(before);
    expect(services.persist).not.toHaveBeenCalled();
    expect(screen.queryByTestId("exp-backup-msg")).toBeNull();
  });
});
