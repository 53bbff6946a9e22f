// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { ARTICLES_KEY, articleId, articlePlatformName, deleteArticle, getArticle, listArticles, upsertArticle, type CreatorArticle } from "./articles";

const DAY = 86_400_000;
const article = (over: Partial<CreatorArticle>): CreatorArticle => ({
  id: articleId("b1", "xiaohongshu", 0),
  bookId: "b1",
  bookTitle: "书",
  platform: "xiaohongshu",
  platformName: "小红书",
  title: "标题",
  body: "正文",
  tags: [],
  hasImages: false,
  createdAt: 1000,
  updatedAt: 1000,
  ...over,
});

beforeEach(() => localStorage.clear());

describe("article store", () => {
  it("saving one position twice on different days leaves one article with the first day's creation time", () => {
    upsertArticle(article({ createdAt: 1000, updatedAt: 1000 }));
    upsertArticle(article({ title: "改过", createdAt: 1000 + DAY, updatedAt: 1000 + DAY }));
    expect(listArticles()).toEqual([article({ title: "改过", createdAt: 1000, updatedAt: 1000 + DAY })]);
  });

  it("lists newest change first, gets by id and deletes", () => {
    upsertArticle(article({ id: "a", updatedAt: 1 }));
    upsertArticle(article({ id: "b", updatedAt: 3 }));
    upsertArticle(article({ id: "c", updatedAt: 2 }));
    expect(listArticles().map((a) => a.id)).toEqual(["b", "c", "a"]);
    expect(getArticle("c")?.updatedAt).toBe(2);
    expect(getArticle("zz")).toBeNull();
    deleteArticle("b");
    expect(listArticles().map((a) => a.id)).toEqual(["c", "a"]);
  });

  it.each([["not JSON", "{oops"], ["not an array", '{"id":"x"}']])("reads a %s value as no articles; the next save replaces it", (_name, raw) => {
    localStorage.setItem(ARTICLES_KEY, raw);
    expect(listArticles()).toEqual([]);
    upsertArticle(article({}));
    expect(JSON.parse(localStorage.getItem(ARTICLES_KEY)!)).toHaveLength(1);
  });

  it("names positions by book, platform and index", () => {
    expect(articleId("", "wechat", 2)).toBe("unknown:wechat:2");
    expect(articleId(null, "zhihu", 0)).toBe("unknown:zhihu:0");
  });
});

describe("platform name of an article", () => {
  it.each<[string, string, string]>([
    ["zhihu", "", "知乎"],
    ["wechat", "旧名", "旧名"],
    ["mastodon", "", "小红书"],
  ])("%s saved as %j shows %s", (platform, platformName, want) => expect(articlePlatformName({ platform, platformName })).toBe(want));
});
