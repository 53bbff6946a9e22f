// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { BookMeta, Mark, PlazaShare } from "../../store";
import { PlazaView, type PlazaRepo } from "./PlazaView";
import { sampleShares } from "./cards";

function memoryRepo(books: BookMeta[] = [], marks: Mark[] = []): PlazaRepo & { shares: PlazaShare[] } {
  const r = {
    shares: [] as PlazaShare[],
    listShares: () => [...r.shares].sort((a, b) => b.createdAt - a.createdAt),
    saveShares: (l: PlazaShare[]) => void (r.shares = [...l]),
    addShare: (s: PlazaShare) => void (r.shares = [s, ...r.shares.filter((x) => x.id !== s.id)]),
    updateShare: (s: PlazaShare) => void (r.shares = r.shares.map((x) => (x.id === s.id ? s : x))),
    removeShare: (id: string) => void (r.shares = r.shares.filter((x) => x.id !== id)),
    listBooks: () => books,
    listMarks: (id: string) => marks.filter((m) => m.bookId === id),
  };
  return r;
}

const book = { id: "b1", title: "边城", author: "沈从文", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: 1, sourceRef: "b1" } as BookMeta;
const marks: Mark[] = [
  { id: "m1", bookId: "b1", blockIdx: 0, start: 0, end: 2, text: "翠翠", color: "yellow", note: "", createdAt: 1 },
  { id: "m2", bookId: "b1", blockIdx: 1, start: 0, end: 2, text: "白塔", color: "blue", note: "结尾的白塔", createdAt: 2 },
];

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const cards = () => screen.queryAllByTestId("plaza-card");
const menu = (label: string) => {
  fireEvent.click(screen.getByTestId("plaza-share"));
  fireEvent.click(within(screen.getByTestId("plaza-menu")).getByText(label));
};

describe("share plaza", () => {
  it("seeds the samples once; liking twice restores the count; the comment panel shows two and the rest's count", () => {
    const repo = memoryRepo();
    const { unmount } = render(<PlazaView repo={repo} onOpenBook={() => undefined} />);
    expect(cards()).toHaveLength(6);
    const like = () => within(cards()[0]).getByTestId("plaza-like");
    expect(like().textContent).toBe(" 42");
    fireEvent.click(like());
    expect([like().textContent, like().className]).toEqual([" 43", "pa like on"]);
    fireEvent.click(like());
    expect([like().textContent, like().className]).toEqual([" 42", "pa like"]);

    const first = repo.shares.find((s) => s.id === "seed_1")!;
    repo.updateShare({ ...first, comments: Array.from({ length: 5 }, (_, i) => ({ id: "c" + i, author: "x", text: "评论" + i, createdAt: 1 })) });
    unmount();
    render(<PlazaView repo={repo} onOpenBook={() => undefined} />);
    fireEvent.click(within(cards()[0]).getByTestId("plaza-comments"));
    expect(screen.getByText("评论0")).toBeTruthy();
    expect(screen.queryByText("评论2")).toBeNull();
    expect(screen.getByText("还有 3 条评论…")).toBeTruthy();
    const input = screen.getByPlaceholderText("写评论…");
    fireEvent.change(input, { target: { value: "  新评论 " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(repo.shares.find((s) => s.id === "seed_1")!.comments.at(-1)).toMatchObject({ author: "我", text: "新评论" });

    repo.saveShares([]);
    cleanup();
    render(<PlazaView repo={repo} onOpenBook={() => undefined} />);
    expect(screen.getByText("广场空空如也")).toBeTruthy();
  });

  it("publishes ticked marks as the user's cards, filters to them, and searches the feed", () => {
    const repo = memoryRepo([book], marks);
    const opened: string[] = [];
    const { rerender } = render(<PlazaView repo={repo} onOpenBook={(t) => opened.push(t)} />);
    menu("分享读书");
    const dialog = screen.getByTestId("share-composer");
    expect((within(dialog).getByTestId("share-publish") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(within(dialog).getByPlaceholderText("在广场显示的昵称"), { target: { value: "小林" } });
    fireEvent.change(within(dialog).getByTestId("share-book"), { target: { value: "b1" } });
    expect(within(dialog).getByText("勾选要分享的划线 / 笔记（可多选）：")).toBeTruthy();
    fireEvent.click(within(dialog).getByText("翠翠"));
    fireEvent.click(within(dialog).getByText("结尾的白塔"));
    fireEvent.click(within(dialog).getByTestId("share-publish"));
    expect(screen.queryByTestId("share-composer")).toBeNull();
    expect(screen.getByText("已发布 2 条分享")).toBeTruthy();
    expect(localStorage.getItem("qm.nickname")).toBe("小林");
    expect(cards()).toHaveLength(2);
    expect(screen.getByTestId("plaza-share").className).toBe("sh-btn plaza-share on");
    fireEvent.click(within(cards()[0]).getByText("在读《边城》 · 沈从文"));
    expect(opened).toEqual(["边城"]);

    menu("返回广场");
    expect(cards()).toHaveLength(8);
    rerender(<PlazaView repo={repo} q=" 白塔 " onOpenBook={() => undefined} />);
    expect(cards()).toHaveLength(1);
    rerender(<PlazaView repo={repo} q="没有这个" onOpenBook={() => undefined} />);
    expect(screen.getByText("没有匹配「没有这个」的分享")).toBeTruthy();
  });

  it("moves the user's cards to another device through a share pack", async () => {
    const here = memoryRepo();
    here.shares = [{ ...sampleShares()[0], id: "sh_mine", seed: false, mine: true, bookTitle: "我的书" }];
    localStorage.setItem("qm.seeded", "1");
    let saved: [string, Blob] | null = null;
    render(<PlazaView repo={here} onOpenBook={() => undefined} saveFile={(name, blob) => (saved = [name, blob])} />);
    menu("导出分享包");
    expect(screen.getByText("已导出 1 条我的分享")).toBeTruthy();
    expect(saved![0]).toBe("quillmar-share.json");
    const packText = await saved![1].text();
    cleanup();

    const there = memoryRepo();
    render(<PlazaView repo={there} onOpenBook={() => undefined} />);
    const input = screen.getByTestId("plaza-import-input");
    await act(async () => fireEvent.change(input, { target: { files: [new File([packText], "quillmar-share.json")] } }));
    expect(screen.getByText("已导入 1 条分享")).toBeTruthy();
    const imported = there.shares.find((s) => s.bookTitle === "我的书")!;
    expect(imported).toMatchObject({ mine: false, seed: false, liked: false });
    expect(imported.id).toMatch(/^imp_/);
    expect(within(cards().find((c) => c.textContent!.includes("我的书"))!).queryByText("删除")).toBeNull();

    await act(async () => fireEvent.change(input, { target: { files: [new File(["not json"], "x.json")] } }));
    expect(screen.getByText("分享包解析失败")).toBeTruthy();
    expect(there.shares).toHaveLength(1);
  });
});
