process.env.TZ = "Asia/Shanghai";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { BookMeta, Mark } from "../../store";
import { collectAnnotations } from "../annotations/collect";
import { AT, BOOKS, MARKS, fakeRepo } from "../annotations/fixture";
import { checkNotionToken, DEFAULT_NOTION_API, notionApiBase, pushToNotion, setNotionApiBase } from "./client";
import { startFakeNotion, type FakeNotion } from "./fakeNotion";
import { buildNotionBookPages, buildNotionRecordPages, notionParent, NOTION_PROPERTY_NAMES } from "./payloads";

const TOKEN = "secret_abcdefghijklmnopqrstuvwxyz";
const PAGE = "0123456789abcdef0123456789abcdef";
const DB = "fedcba98-7654-3210-fedc-ba9876543210";
const SCHEMA = { 划线: "title", 书名: "rich_text", 作者: "rich_text", 位置: "rich_text", 章节: "rich_text", 时间: "date" } as const;

const book = (id: string, title: string, extra: Partial<BookMeta> = {}): BookMeta => ({
  id, title, author: "作者", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: AT, lastReadAt: null, sourceRef: id, ...extra,
});
const mark = (id: string, bookId: string, i: number, extra: Partial<Mark> = {}): Mark => ({
  id, bookId, blockIdx: i, start: 0, end: 1, text: `句 ${i + 1}`, color: "yellow", note: "", createdAt: AT + i * 60_000, ...extra,
});
const exportOf = (books: BookMeta[] = BOOKS, marks: Mark[] = MARKS) => collectAnnotations(fakeRepo(books, marks, [], []), {}, AT);
const settings = (parentId: string, token = TOKEN) => ({ token, parentId });

let fake: FakeNotion;
beforeAll(async () => {
  fake = await startFakeNotion({ token: TOKEN, pages: [PAGE], databases: { [DB]: { ...SCHEMA } }, ownerName: "小林", botName: "Quillmar 机器人" });
  expect(setNotionApiBase(fake.base)).toBe(true);
});
afterAll(async () => {
  setNotionApiBase(null);
  await fake.close();
});
afterEach(() => {
  expect(fake.violations).toEqual([]);
  fake.requests.length = 0;
  fake.created.length = 0;
});

describe("payloads", () => {
  it.each([
    [DB, { database_id: DB }],
    [PAGE, { page_id: PAGE }],
    ["abc", { page_id: "abc" }],
    ["a-b", { page_id: "a-b" }],
    [" " + DB, { database_id: " " + DB }],
  ])("parent of %j", (id, want) => {
    expect(notionParent(id)).toEqual(want);
  });

  it("records under a database: the title cut to 80, the note to 2000, \"(无标题)\" for an empty text, the chapter only when there is one", () => {
    const marks = [mark("a", "x", 0, { text: "长".repeat(100), note: "注".repeat(3000), chapter: "第一章" }), mark("b", "x", 1, { text: "" })];
    const [a, b] = buildNotionRecordPages(exportOf([book("x", "书")], marks), settings(DB), NOTION_PROPERTY_NAMES);
    expect(a.parent).toEqual({ database_id: DB });
    expect(a.properties).toEqual({
      划线: { title: [{ type: "text", text: { content: "长".repeat(80) } }] },
      书名: { rich_text: [{ type: "text", text: { content: "书" } }] },
      作者: { rich_text: [{ type: "text", text: { content: "作者" } }] },
      位置: { rich_text: [{ type: "text", text: { content: "第一章" } }] },
      时间: { date: { start: "2026-03-07T01:05:00.000Z" } },
      章节: { rich_text: [{ type: "text", text: { content: "第一章" } }] },
    });
    expect(a.children).toEqual([{ object: "block", type: "paragraph", paragraph: { rich_text: [{ type: "text", text: { content: "注".repeat(2000) } }] } }]);
    expect(b.properties["划线"]).toEqual({ title: [{ type: "text", text: { content: "(无标题)" } }] });
    expect("章节" in b.properties).toBe(false);
    expect(b.children).toEqual([]);
  });

  it("text is cut on a code-point boundary, never inside a surrogate pair", () => {
    const [p] = buildNotionRecordPages(exportOf([book("x", "书")], [mark("a", "x", 0, { note: "a".repeat(1999) + "😀😀" })]), settings(DB), NOTION_PROPERTY_NAMES);
    const content = (p.children[0] as unknown as { paragraph: { rich_text: { text: { content: string } }[] } }).paragraph.rich_text[0].text.content;
    expect(content).toBe("a".repeat(1999));
  });

  it("books: the progress callout, groups by chapter, PDF page or \"未分组\", quote colours; a mark-less book gets only the callout", () => {
    const books = [book("p", "P", { format: "pdf", pageCount: 10 }), book("f", "F"), book("e", "E", { pageCount: 5 })];
    const marks = [mark("1", "p", 2, { color: "green" }), mark("2", "p", 2, { note: "想" }), mark("3", "f", 0, { chapter: "一" }), mark("4", "f", 1)];
    const repo = fakeRepo(books, marks, [], [{ bookId: "p", page: 3, ratio: 0.3, updatedAt: AT }, { bookId: "e", page: 1, ratio: 0.25, updatedAt: AT }]);
    const [p, f, e] = buildNotionBookPages(collectAnnotations(repo, {}, AT), settings(DB));
    expect(p.parent).toEqual({ page_id: DB });
    expect(p.properties).toEqual({ title: { title: [{ type: "text", text: { content: "《P》批注" } }] } });
    const brief = (blocks: typeof p.children) =>
      blocks.map((b) => {
        const body = b[b.type] as { rich_text: { text: { content: string } }[]; color?: string };
        return `${b.type}:${body.rich_text[0]?.text.content ?? ""}${body.color ? ":" + body.color : ""}`;
      });
    expect(brief(p.children)).toEqual(["callout:阅读进度 30%", "heading_2:第 3 页", "quote:句 3:default", "quote:句 3:yellow_background", "paragraph:笔记：想"]);
    expect(brief(f.children)).toEqual(["heading_2:一", "quote:句 1:yellow_background", "heading_2:未分组", "quote:句 2:yellow_background"]);
    expect(brief(e.children)).toEqual(["callout:阅读进度 25%"]);
  });
});

describe("pushToNotion against the stand-in", () => {
  it("records into a database: every page accepted, with the headers Notion wants, one request at a time", async () => {
    const progress: string[] = [];
    const r = await pushToNotion(exportOf(), settings(DB), "records", (d, t) => progress.push(`${d}/${t}`));
    expect(r).toEqual({ ok: true, created: 4, failed: 0, errors: [] });
    expect(progress).toEqual(["1/4", "2/4", "3/4", "4/4"]);
    for (const q of fake.requests) {
      expect(q.headers.authorization).toBe(`Bearer ${TOKEN}`);
      expect(q.headers["notion-version"]).toBe("2022-06-28");
      expect(q.headers["content-type"]).toBe("application/json");
    }
    expect(fake.created.map((p) => (p.properties["划线"] as { title: { text: { content: string } }[] }).title[0].text.content)).toEqual(["第一句", "#不是标题", "1. 列表样\n- 第二行", "章节里"]);
  });

  it("records under a page (a 32-character id from a URL): only the title, the rest in the first paragraph", async () => {
    const r = await pushToNotion(exportOf(), settings(PAGE), "records");
    expect(r.ok).toBe(true);
    const [first] = fake.created;
    expect(Object.keys(first.properties)).toEqual(["title"]);
    expect(first.children).toEqual([
      { object: "block", type: "paragraph", paragraph: { rich_text: [{ type: "text", text: { content: "书名：PDF 书 · 作者：甲 · 位置：第 12 页 · 时间：2026-03-07 09:15" } }] } },
      { object: "block", type: "paragraph", paragraph: { rich_text: [{ type: "text", text: { content: "我的想法" } }] } },
    ]);
  });

  it("seven refused pages: failed 7, the texts of the first five, progress after each", async () => {
    const marks = Array.from({ length: 7 }, (_, i) => mark("m" + i, "x", i));
    const progress: number[] = [];
    const r = await pushToNotion(exportOf([book("x", "书")], marks), settings("no-such-database-0000000000000000"), "records", (d) => progress.push(d));
    expect(r.ok).toBe(false);
    expect(r.created).toBe(0);
    expect(r.failed).toBe(7);
    expect(r.errors).toEqual([1, 2, 3, 4, 5].map((n) => `第 ${n} 条：object_not_found: Could not find database with ID: no-such-database-0000000000000000.`));
    expect(progress).toEqual([1, 2, 3, 4, 5, 6, 7]);
  });

  it("401, 400, 404, 429, 500 and a dropped connection each fail their page and the run goes on", async () => {
    const marks = Array.from({ length: 7 }, (_, i) => mark("m" + i, "x", i));
    fake.script(
      { status: 401, json: { object: "error", status: 401, code: "unauthorized", message: `API token ${TOKEN} is invalid.` } },
      { status: 400, json: { object: "error", status: 400, message: "bad" } },
      { status: 404, text: "<html>not found</html>" },
      { status: 429, json: { object: "error", status: 429, code: "rate_limited", message: "Slow down." } },
      { status: 500, text: "" },
      "drop",
    );
    const r = await pushToNotion(exportOf([book("x", "书")], marks), settings(DB), "records");
    expect(r.created).toBe(1);
    expect(r.failed).toBe(6);
    expect(r.errors.slice(0, 4)).toEqual(["第 1 条：unauthorized: API token *** is invalid.", "第 2 条：400: bad", "第 3 条：404", "第 4 条：rate_limited: Slow down."]);
    expect(r.errors[4]).toBe("第 5 条：500");
    expect(r.errors.join()).not.toContain(TOKEN);
  });

  it("a page of 230 blocks: created with the first 100, the rest appended in two hundreds", async () => {
    const marks = Array.from({ length: 229 }, (_, i) => mark("m" + i, "x", i, { chapter: "一" }));
    const r = await pushToNotion(exportOf([book("x", "书")], marks), settings(PAGE), "books");
    expect(r).toEqual({ ok: true, created: 1, failed: 0, errors: [] });
    expect(fake.requests.map((q) => `${q.method} ${q.path.replace(/blocks\/[^/]+/, "blocks/ID")} ${(q.body as { children: unknown[] }).children.length}`)).toEqual([
      "POST /v1/pages 100",
      "PATCH /v1/blocks/ID/children 100",
      "PATCH /v1/blocks/ID/children 30",
    ]);
    expect(fake.created[0].children.length).toBe(230);
  });

  it("a failed append fails the page", async () => {
    const marks = Array.from({ length: 150 }, (_, i) => mark("m" + i, "x", i, { chapter: "一" }));
    fake.script({ status: 200, json: { object: "page", id: "p-1" } }, { status: 409, json: { code: "conflict_error", message: "Conflict." } });
    const r = await pushToNotion(exportOf([book("x", "书")], marks), settings(PAGE), "books");
    expect(r).toEqual({ ok: false, created: 0, failed: 1, errors: ["第 1 条：页面已创建，但追加内容失败：conflict_error: Conflict."] });
  });

  it.each([
    ["a blank token", settings(DB, "   "), "缺少 Notion Integration Token"],
    ["a blank target", settings("  "), "缺少目标页面/数据库 ID"],
  ])("%s is refused before any request", async (_, s, error) => {
    expect(await pushToNotion(exportOf(), s)).toEqual({ ok: false, created: 0, failed: 0, errors: [error] });
    expect(fake.requests).toEqual([]);
  });

  it("nothing to send: ok with nothing created", async () => {
    expect(await pushToNotion(exportOf([]), settings(DB))).toEqual({ ok: true, created: 0, failed: 0, errors: [] });
  });
});

describe("checkNotionToken", () => {
  it("names the bot's owner, with the token trimmed", async () => {
    expect(await checkNotionToken(`  ${TOKEN} `)).toEqual({ ok: true, name: "小林" });
    expect(fake.requests[0]).toMatchObject({ method: "GET", path: "/v1/users/me" });
    expect(fake.requests[0].headers["content-type"]).toBeUndefined();
  });

  it.each([
    [{ status: 200, json: { object: "user", name: "机器人", bot: { owner: { type: "workspace", workspace: true } } } }, { ok: true, name: "机器人" }],
    [{ status: 200, json: { object: "user", bot: {} } }, { ok: true, name: "Integration" }],
    [{ status: 401, json: { code: "unauthorized", message: "API token is invalid." } }, { ok: false, error: "Token 无效或无权限（unauthorized: API token is invalid.）" }],
    [{ status: 500, text: "oops" }, { ok: false, error: "Token 无效或无权限（500）" }],
  ] as const)("answer %j", async (scripted, want) => {
    fake.script(scripted);
    expect(await checkNotionToken(TOKEN)).toEqual(want);
  });

  it("a dropped connection and an empty token", async () => {
    fake.script("drop");
    const r = await checkNotionToken(TOKEN);
    expect(r.ok).toBe(false);
    expect((r as { error: string }).error).not.toBe("");
    expect(await checkNotionToken("  ")).toEqual({ ok: false, error: "请填写 Integration Token" });
  });

  it("the address setting takes https or this machine only", () => {
    const here = notionApiBase();
    expect(setNotionApiBase("http://example.com/v1")).toBe(false);
    expect(setNotionApiBase("javascript:alert(1)")).toBe(false);
    expect(notionApiBase()).toBe(here);
    expect(setNotionApiBase(null)).toBe(true);
    expect(notionApiBase()).toBe(DEFAULT_NOTION_API);
    expect(setNotionApiBase(here + "/")).toBe(true);
    expect(notionApiBase()).toBe(here);
  });
});
