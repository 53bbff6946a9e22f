// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { saveBookAnalysis, type BookAnalysis } from "../../ai/cache";
import type { AssetQuote, QuoteLevel } from "../assets/types";
import { listArticles, upsertArticle, type CreatorArticle } from "../workspace";
import { AssetLibrary } from "./AssetLibrary";

const DAY = 24 * 3600 * 1000;
const onOpen = vi.fn();
const onEditArticle = vi.fn();
const show = () => render(<AssetLibrary onOpen={onOpen} onEditArticle={onEditArticle} />);

const quote = (text: string, level: QuoteLevel = "优质", total = 6): AssetQuote => ({
  text,
  chapter: "第 1 章",
  verbatim: true,
  score: { visual: 1, emotion: 1, insight: 1, action: 1, total, level, scoredBy: "local" },
});

function analysis(bookId: string, bookTitle: string, over: Partial<BookAnalysis> = {}, quotes: AssetQuote[] = []): Omit<BookAnalysis, "v"> {
  return {
    bookId,
    bookTitle,
    category: "psychology",
    at: Date.now() - DAY,
    chapterCount: 12,
    brief: "",
    quotes: [],
    doubts: [],
    pool: { items: [], rich: false } as unknown as BookAnalysis["pool"],
    assets: {
      coordinate: { domain: "情绪管理", thesis: `${bookTitle}的主旨` },
      concepts: [],
      methods: [],
      quotes,
      scenes: [],
      cases: [],
      painCoverage: { totalScenes: 0, chaptersWithPain: 0, chapterCount: 12, coverage: 0, byChapter: [] },
      counts: { concepts: 3, methods: 4, quotes: quotes.length, scenes: 5, cases: 6 },
    },
    ...over,
  };
}

const article = (over: Partial<CreatorArticle>): CreatorArticle => ({
  id: "b1:xiaohongshu:0",
  bookId: "b1",
  bookTitle: "被讨厌的勇气",
  platform: "xiaohongshu",
  platformName: "小红书",
  title: "课题分离",
  body: "# 标题\n\n正文 **重点**",
  tags: ["阿德勒", "心理学", "成长", "读书", "第五个"],
  hasImages: false,
  createdAt: Date.now() - 3 * DAY,
  updatedAt: Date.now() - 2 * DAY,
  ...over,
});

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.unstubAllGlobals();
});

describe("the asset library", () => {
  it("says what to do when nothing is stored, and has no booklist composer", () => {
    show();
    expect(screen.getByText(/^还没有保存的文章。/)).toBeTruthy();
    expect(screen.getByText("还没有沉淀资产。回「创作工作台」把一本书拆完，素材会自动存进这里。")).toBeTruthy();
    expect(screen.queryByTestId("al-booklist")).toBeNull();
  });

  it("lists articles newest first with badge, book, age, images, snippet and four tags", () => {
    upsertArticle(article({}));
    upsertArticle(article({ id: "x", title: "", platform: "bilibili", platformName: "B站", hasImages: true, updatedAt: Date.now() - 30 * 60_000, tags: [], bookTitle: "" }));
    show();
    expect(screen.getByText("已存 2 篇")).toBeTruthy();
    const cards = screen.getAllByTestId("al-article");
    const badge = (i: number) => cards[i].querySelector<HTMLElement>(".al-badge")!;
    expect(cards[0].querySelector(".al-article-title")!.textContent).toBe("（无标题）");
    expect([badge(0).textContent, badge(0).style.background]).toEqual(["B站", "rgb(136, 136, 136)"]);
    expect(cards[0].textContent).toContain("30 分钟前");
    expect(cards[0].textContent).toContain("已配图");
    expect([badge(1).textContent, badge(1).style.background]).toEqual(["小红书", "rgb(255, 36, 66)"]);
    expect(cards[1].textContent).toContain("《被讨厌的勇气》");
    expect(cards[1].textContent).toContain("2 天前");
    expect(cards[1].textContent).toContain("未配图");
    expect(cards[1].querySelector(".al-snippet")!.textContent).toBe("标题 正文 重点");
    expect([...cards[1].querySelectorAll(".al-tags span")].map((t) => t.textContent)).toEqual(["#阿德勒", "#心理学", "#成长", "#读书"]);
  });

  it("views an article by click, Enter or 查看, and closes the viewer by 关闭, Escape or a click outside", () => {
    upsertArticle(article({}));
    show();
    const card = screen.getByTestId("al-article");
    const viewer = () => screen.queryByTestId("al-viewer");
    fireEvent.click(card);
    expect(viewer()!.querySelector(".al-body h1, .al-body h2, .al-body h3")?.textContent).toBe("标题");
    expect(viewer()!.querySelector(".al-body strong")?.textContent).toBe("重点");
    expect([...viewer()!.querySelectorAll(".al-tags span")]).toHaveLength(5);
    fireEvent.click(within(viewer()!).getByRole("button", { name: "关闭" }));
    expect(viewer()).toBeNull();
    fireEvent.keyDown(card, { key: "Enter" });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(viewer()).toBeNull();
    fireEvent.keyDown(card, { key: " " });
    fireEvent.click(viewer()!);
    expect(viewer()).not.toBeNull();
    fireEvent.click(document.querySelector(".al-viewer-mask")!);
    expect(viewer()).toBeNull();
    fireEvent.click(within(card).getByRole("button", { name: "查看" }));
    expect(viewer()).not.toBeNull();
  });

  it("hands an article back for editing, and deletes one without asking", () => {
    upsertArticle(article({}));
    upsertArticle(article({ id: "b1:xiaohongshu:1", title: "第二篇", updatedAt: Date.now() - 3 * DAY })); // listed second
    show();
    const [first] = screen.getAllByTestId("al-article");
    fireEvent.click(within(first).getByRole("button", { name: "继续编辑" }));
    expect(onEditArticle).toHaveBeenCalledWith(expect.objectContaining({ id: "b1:xiaohongshu:0" }));
    expect(screen.queryByTestId("al-viewer")).toBeNull();
    fireEvent.click(within(first).getByRole("button", { name: "删除" }));
    expect(listArticles().map((a) => a.id)).toEqual(["b1:xiaohongshu:1"]);
    expect(screen.getAllByTestId("al-article")).toHaveLength(1);
  });

  it("shows broken-down books with category, size, age, staleness and bank counts", () => {
    saveBookAnalysis(analysis("old", "旧书", { at: Date.now() - 40 * DAY, category: "nonsense" }, [quote("一句", "神句"), quote("两句", "神句")]));
    saveBookAnalysis(analysis("new", "新书"));
    show();
    expect(screen.getByText("已沉淀 2 本")).toBeTruthy();
    const rows = screen.getAllByTestId("al-book");
    expect(rows.map((r) => r.querySelector(".al-book-title")!.textContent)).toEqual(["《新书》", "《旧书》"]);
    expect([...rows[0].querySelectorAll(".al-meta span")].map((s) => s.textContent)).toEqual(["心理 · 成长", "12 章", "1 天前"]);
    expect([...rows[1].querySelectorAll(".al-meta span")].map((s) => s.textContent)).toEqual(["通用", "12 章", "40 天前", "超 30 天，建议重拆"]);
    expect([...rows[1].querySelectorAll(".al-counts span")].map((s) => s.textContent)).toEqual(["概念 3", "方法 4", "金句 2", "场景 5", "案例 6", "神句 2"]);
    expect(rows[0].textContent).not.toContain("神句");
    expect(rows[0].querySelector(".al-domain")!.textContent).toBe("情绪管理");
    fireEvent.click(within(rows[1]).getByRole("button", { name: "继续创作" }));
    expect(onOpen).toHaveBeenCalledWith("old");
  });

  it("deletes a cached analysis at once, keeping its articles", () => {
    saveBookAnalysis(analysis("b1", "被讨厌的勇气"));
    upsertArticle(article({}));
    show();
    fireEvent.click(screen.getByRole("button", { name: "删除缓存" }));
    expect(screen.queryAllByTestId("al-book")).toHaveLength(0);
    expect(screen.getByText(/^还没有沉淀资产/)).toBeTruthy();
    expect(screen.getAllByTestId("al-article")).toHaveLength(1);
  });

  it("searches quotes across books: every term must occur, earlier occurrences first", () => {
    saveBookAnalysis(analysis("a", "甲", {}, [quote("习惯和焦虑是一对"), quote("只有习惯"), quote("很久以后，人们才发现焦虑来自习惯")]));
    show();
    fireEvent.click(screen.getByRole("button", { name: /素材工具（跨书）/ }));
    expect(screen.getByText("书的五库素材在「创作工作台」展示；这里是跨书检索与拼书单的衍生能力。")).toBeTruthy();
    const input = screen.getByPlaceholderText("跨书搜金句：输入关键词，如「习惯」「焦虑」");
    fireEvent.change(input, { target: { value: "习惯 焦虑" } });
    expect(screen.getByText("命中 2 句")).toBeTruthy();
    const hits = [...screen.getByTestId("al-hits").querySelectorAll("li")];
    expect(hits.map((h) => h.querySelector(".al-hit-text")!.textContent)).toEqual(["「习惯和焦虑是一对」", "「很久以后，人们才发现焦虑来自习惯」"]);
    expect(hits[0].querySelector(".cs-q-level")!.className).toBe("cs-q-level lvl-优质");
    expect(hits[0].textContent).toContain("《甲》");
    fireEvent.change(input, { target: { value: "不存在" } });
    expect(screen.getByText("没搜到。只有拆过的书才能搜（在创作台拆一本即可沉淀）。")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "清空" }));
    expect((input as HTMLInputElement).value).toBe("");
  });

  it("shows the composer from two books, enables it at two ticks, and keeps the cache's order", async () => {
    saveBookAnalysis(analysis("A", "书甲", {}, [quote("甲的金句")]));
    show();
    expect(screen.queryByTestId("al-booklist")).toBeNull();
    cleanup();
    saveBookAnalysis(analysis("B", "书乙", {}, [quote("乙的金句")]));
    show();
    const composer = screen.getByTestId("al-booklist");
    const run = () => within(composer).getByRole("button", { name: /^生成书单/ }) as HTMLButtonElement;
    expect([run().textContent, run().disabled]).toEqual(["生成书单（已选 0 本）", true]);
    fireEvent.click(screen.getByRole("checkbox", { name: "选入书单：书乙" }));
    expect(run().disabled).toBe(true);
    fireEvent.click(screen.getByRole("checkbox", { name: "选入书单：书甲" }));
    expect([run().textContent, run().disabled]).toEqual(["生成书单（已选 2 本）", false]);
    fireEvent.change(within(composer).getByPlaceholderText("书单标题，如：焦虑自救书单"), { target: { value: "两本书" } });
    fireEvent.click(run());
    const text = (screen.getByTestId("al-booklist-text") as HTMLTextAreaElement).value;
    expect(text.startsWith("# 两本书")).toBe(true);
    expect(text.indexOf("《书乙》")).toBeLessThan(text.indexOf("《书甲》"));

    const writeText = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error("denied"));
    vi.stubGlobal("navigator", { clipboard: { writeText } });
    await act(async () => fireEvent.click(within(composer).getByRole("button", { name: "复制书单" })));
    expect(writeText).toHaveBeenCalledWith(text);
    await act(async () => fireEvent.click(within(composer).getByRole("button", { name: "已复制" })));
    expect(within(composer).getByRole("button", { name: "复制失败，请手动选择" })).toBeTruthy();
    fireEvent.click(within(composer).getByRole("button", { name: "收起" }));
    expect(screen.queryByTestId("al-booklist-text")).toBeNull();
  });
});
