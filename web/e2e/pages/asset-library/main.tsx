// Test-only page (never part of the production build): the asset library over two saved articles and two
// broken-down books, laid down in local storage before it renders; the callbacks are written into #seen.
import { Suspense, useState } from "react";
import { createRoot } from "react-dom/client";
import { saveBookAnalysis, type BookAnalysis } from "../../../ai/cache";
import type { AssetQuote, QuoteLevel } from "../../../creator/assets/types";
import { AssetLibrary } from "../../../creator/library";
import { upsertArticle } from "../../../creator/workspace";
import "../../../styles/index.css";

const DAY = 86_400_000;
const quote = (text: string, level: QuoteLevel, total: number): AssetQuote => ({
  text,
  chapter: "第 2 章",
  verbatim: true,
  score: { visual: 2, emotion: 2, insight: 2, action: 1, total, level, scoredBy: "local" },
});

function book(bookId: string, bookTitle: string, category: string, ageDays: number, quotes: AssetQuote[]): Omit<BookAnalysis, "v"> {
  return {
    bookId,
    bookTitle,
    category,
    at: Date.now() - ageDays * DAY,
    chapterCount: 14,
    brief: "",
    quotes: [],
    doubts: [],
    pool: { items: [], rich: false, counts: {} as BookAnalysis["pool"]["counts"] },
    assets: {
      coordinate: { domain: "心理学 · 自我成长", thesis: `${bookTitle}：改变从看清自己开始` },
      concepts: [],
      methods: [],
      quotes,
      scenes: [],
      cases: [],
      painCoverage: { totalScenes: 0, chaptersWithPain: 0, chapterCount: 14, coverage: 0, byChapter: [] },
      counts: { concepts: 8, methods: 5, quotes: quotes.length, scenes: 6, cases: 4 },
    },
  };
}

if (!localStorage.getItem("qm.creator.articles")) {
  saveBookAnalysis(book("b2", "原子习惯", "tools", 45, [quote("习惯是自我提升的复利，焦虑只是还没开始", "优质", 8)]));
  saveBookAnalysis(book("b1", "被讨厌的勇气", "psychology", 2, [quote("焦虑的人总想改变别人，习惯了就忘了课题分离", "神句", 11)]));
  const now = Date.now();
  upsertArticle({
    id: "b1:xiaohongshu:0",
    bookId: "b1",
    bookTitle: "被讨厌的勇气",
    platform: "xiaohongshu",
    platformName: "小红书",
    title: "读完《被讨厌的勇气》，我终于不内耗了",
    body: "# 课题分离\n\n别人怎么看你，是**别人的课题**。\n\n> 自由就是被别人讨厌。\n\n- 先分清课题\n- 再做自己的事",
    tags: ["读书笔记", "阿德勒", "心理学", "成长", "不内耗"],
    hasImages: true,
    createdAt: now - 3 * DAY,
    updatedAt: now - 3 * 3_600_000,
  });
  upsertArticle({
    id: "b2:wechat:0",
    bookId: "b2",
    bookTitle: "原子习惯",
    platform: "wechat",
    platformName: "公众号",
    title: "",
    body: "每天进步 1%，一年后你会强大 37 倍。",
    tags: [],
    hasImages: false,
    createdAt: now - 5 * DAY,
    updatedAt: now - 5 * DAY,
  });
}

function Harness() {
  const [seen, setSeen] = useState("");
  return (
    <>
      <Suspense fallback={null}>
        <AssetLibrary onOpen={(id) => setSeen(`open:${id}`)} onEditArticle={(a) => setSeen(`edit:${a.id}`)} />
      </Suspense>
      <p id="seen">{seen}</p>
    </>
  );
}

createRoot(document.getElementById("root")!).render(<Harness />);
