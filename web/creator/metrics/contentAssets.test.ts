import { describe, expect, it } from "vitest";
import { buildContentAssets, rowRate, type AssetBook, type AssetDraft, type AssetMark, type AssetMetrics, type ContentAssetInput } from "./contentAssets";

const book = (id: string, over: Partial<AssetBook> = {}): AssetBook => ({ id, title: "《" + id + "》", author: "", addedAt: 10, lastReadAt: null, ...over });
const mark = (createdAt: number, text = "一段足够长的划线文字", note = ""): AssetMark => ({ text, note, createdAt });
const draft = (id: string, bookId: string | undefined, over: Partial<AssetDraft> = {}): AssetDraft => ({
  id, bookId, title: id, platform: "xiaohongshu", status: "draft", updatedAt: 20, ...over,
});
const entry = (draftId: string | undefined, views: number, over: Partial<AssetMetrics> = {}): AssetMetrics => ({ draftId, views, likes: 0, saves: 0, comments: 0, publishedAt: 30, ...over });
const input = (over: Partial<ContentAssetInput>): ContentAssetInput => ({ books: [], marks: {}, drafts: [], metrics: [], ...over });

describe("content assets", () => {
  it("counts a book with two posted drafts and three entries as 3 posted, with their views", () => {
    const { rows, summary } = buildContentAssets(
      input({
        books: [book("a")],
        drafts: [draft("d1", "a", { status: "posted" }), draft("d2", "a", { status: "posted" })],
        metrics: [entry("d1", 100, { likes: 5, saves: 3, comments: 2 }), entry("d1", 50), entry("d2", 10)],
      }),
    );
    expect(rows[0]).toMatchObject({ drafts: 2, posted: 3, views: 160, likes: 5, status: "posted" });
    expect(rowRate(rows[0])).toBeCloseTo(10 / 160);
    expect(summary).toMatchObject({ books: 1, produced: 1, drafts: 2, posted: 3, views: 160, orphanDrafts: 0 });
  });

  it("counts an entry of a draft without a listed book only in the summary, and one whose draft is gone nowhere", () => {
    const { rows, summary } = buildContentAssets(
      input({
        books: [book("a")],
        drafts: [draft("lost", "gone"), draft("loose", undefined)],
        metrics: [entry("lost", 40), entry("loose", 2), entry("deleted", 1000), entry(undefined, 1000)],
      }),
    );
    expect(rows[0]).toMatchObject({ drafts: 0, posted: 0, views: 0, status: "none" });
    expect(summary).toEqual({ books: 1, produced: 0, marks: 0, notes: 0, drafts: 2, posted: 2, views: 42, orphanDrafts: 2, orphanPosted: 2, orphanViews: 42 });
  });

  it("orders books by their latest activity, then by marks, and keeps the three newest long quotes", () => {
    const { rows, summary } = buildContentAssets(
      input({
        books: [book("quiet", { addedAt: 500 }), book("marked", { addedAt: 500 }), book("read", { lastReadAt: 900 }), book("drafted")],
        marks: {
          marked: [mark(100, "短句"), mark(200, "第一条很长的划线", "想法"), mark(300), mark(400, "  第三条很长的划线  ", " "), mark(450, "第四条很长的划线")],
        },
        drafts: [draft("d", "drafted", { updatedAt: 700 })],
      }),
    );
    expect(rows.map((r) => r.bookId)).toEqual(["read", "drafted", "marked", "quiet"]);
    const marked = rows.find((r) => r.bookId === "marked")!;
    expect(marked).toMatchObject({ marks: 5, notes: 1, lastActiveAt: 500, status: "none" });
    expect(marked.quotes.map((q) => q.text)).toEqual(["第四条很长的划线", "第三条很长的划线", "一段足够长的划线文字"]);
    expect(rows.find((r) => r.bookId === "drafted")).toMatchObject({ status: "drafted", lastActiveAt: 700 });
    expect(summary).toMatchObject({ books: 4, produced: 1, marks: 5, notes: 1 });
  });
});
