// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { parseTitleSuggestions, rewriteFlagged } from "./assist";
import { applyPlan, copyText, exportNote, exportStatus, complianceReport, fixPlan } from "./compliance";
import { StudioController } from "./controller";
import { exportItems, runExport } from "./exportCopy";
import { htmlToMarkdown, markdownToHtml, plainFromBox, plainToHtml } from "./markdown";
import { loadSnapshot } from "./storage";
import { STUDIO_KEYS } from "./messages";
import { analysisWith, book, fakeStudio, PLATFORM_ROWS, topic } from "./testkit";
import { getPlatform } from "../platforms";
import { checkWechat, checkXiaohongshu, autoFix, replacementsFor } from "../compliance";

const checks = { checkWechat: (t: string) => checkWechat(t), checkXiaohongshu: (t: string) => checkXiaohongshu(t), autoFix, replacementsFor };

function box(html: string): HTMLElement {
  const el = document.createElement("div");
  el.innerHTML = html;
  return el;
}

describe("the Markdown sheet", () => {
  it.each([
    ["## 二级标题", "## 二级标题"],
    ["#### 四级", "### 四级"],
    ["3. 甲\n7. 乙", "1. 甲\n2. 乙"],
    ["- 一\n* 二", "- 一\n- 二"],
    ["> 引用", "> 引用"],
    ["第一行\n第二行\n\n**重点** 和 *斜体* 与 `代码`", "第一行\n第二行\n\n**重点** 和 *斜体* 与 `代码`"],
    ["上\n\n---\n\n下", "上\n\n---\n\n下"],
    ["a < b & c", "a < b & c"],
  ])("%j comes back as %j", (md, back) => {
    expect(htmlToMarkdown(box(markdownToHtml(md)))).toBe(back);
  });

  it("a plain body keeps its lines and blank lines through the sheet", () => {
    const text = "第一行\n第二行\n\n第四行 <b>";
    expect(plainFromBox(box(plainToHtml(text)))).toBe(text);
  });
});

describe("the compliance pass and the export menu", () => {
  it("a flagged word without replacement is left for a manual change", () => {
    const copy = { title: "读书", body: "这本书讲最优的道理", tags: ["读书"] };
    const plan = fixPlan(checks, copy, false);
    expect(plan).toMatchObject({ fixed: 0, manual: 1, rows: [{ word: "最优", to: "", where: "正文", ok: false }] });
    const status = exportStatus(complianceReport(checks, copy, false), plan)!;
    expect(status.manual).toBe(1);
    const { changed } = applyPlan(copy, plan);
    expect(changed).toEqual({});
    expect(exportNote(plan, false)).toBe("有 1 处需手改，已按当前文字导出");
  });

  it("a replaceable word is fixed before export and the tags are split again", () => {
    const copy = { title: "最好的书", body: "正文", tags: ["读书", "QUILLMAR读书笔记"] };
    const plan = fixPlan(checks, copy, false);
    const { fixed, changed } = applyPlan(copy, plan);
    expect(fixed.title).toBe("很好的书");
    expect(changed).toEqual({ title: "很好的书" });
    expect(exportNote(plan, true)).toBe("导出前已自动规避 1 处");
  });

  it.each([
    ["wechat", true, ["copy", "md", "txt", "long"]],
    ["wechat", false, ["copy", "md", "txt"]],
    ["xiaohongshu", true, ["copy", "nine", "deck", "card", "txt"]],
    ["douban", true, ["copy", "txt"]],
  ] as const)("%s (quote pool %s) offers %j", (id, pool, items) => {
    expect(exportItems(getPlatform(id), pool)).toEqual(items);
  });

  it.each([
    ["md", "quillmar-wechat-2026-12-14.md", "text/markdown;charset=utf-8"],
    ["txt", "quillmar-wechat-2026-12-14.txt", "text/plain;charset=utf-8"],
  ] as const)("公众号 %s saves %s of type %s starting with the title heading", async (item, name, type) => {
    const f = fakeStudio([book("b1")]);
    const c = new StudioController(f.services);
    c.mount("b1");
    await runExport(item, { ctrl: c, copy: { title: "标题", body: "正文", tags: ["读书"], quotes: [] }, platform: PLATFORM_ROWS[1], onPreview: () => undefined });
    const [savedName, blob] = (f.services.downloadFile as unknown as { mock: { calls: [string, Blob][] } }).mock.calls[0];
    expect(savedName).toBe(name);
    expect(blob.type).toBe(type);
    expect(await blob.text()).toBe("# 标题\n\n正文\n\n#读书");
    expect(c.get().flags.exported).toBe(true);
  });

  it("copy text: a note without title starts with its body", () => {
    expect(copyText({ title: "", body: "正文", tags: ["a", "b"] }, false)).toBe("正文\n\n#a #b");
  });
});

describe("the model's help", () => {
  it.each([
    ['```json\n["「标题一」", "\\"标题二\\"", "  "]\n```', ["标题一", "标题二"]],
    ["没有数组", []],
    [JSON.stringify(Array.from({ length: 8 }, (_, i) => `${i}`.repeat(30))), Array.from({ length: 6 }, (_, i) => `${i}`.repeat(24))],
  ])("title reply %j gives %j", (reply, titles) => {
    expect(parseTitleSuggestions(reply)).toEqual(titles);
  });

  it("the rewrite drops a code fence and refuses an empty answer", async () => {
    expect(await rewriteFlagged({ cloudChat: async () => "```\n改好的正文\n```" }, ["最优"], "T", "B")).toBe("改好的正文");
    await expect(rewriteFlagged({ cloudChat: async () => "```\n```" }, ["最优"], "T", "B")).rejects.toThrow("模型返回为空");
  });
});

describe("the copies snapshot as stored", () => {
  it("keeps valid entries only", () => {
    const f = fakeStudio([book("b1")]);
    const bad = { title: 1, body: 2 };
    f.storage.setItem(
      STUDIO_KEYS.copies("b1"),
      JSON.stringify({
        copiesByPlatform: {
          xiaohongshu: [bad, { title: "T", body: "B", tags: Array(14).fill("t"), quotes: Array(9).fill("q"), cards: [{ headline: "h", quote: "q", note: "" }], digest: { quote: "q", note: "n" } }],
          weibo: [bad],
        },
        edits: { "xiaohongshu:0": { title: "E", body: "EB", tags: ["x", 3] }, "weibo:0": { title: "no body" } },
        copyTopicIds: { xiaohongshu: ["t1", 2] },
        at: "yesterday",
      }),
    );
    expect(loadSnapshot(f.storage, "b1")).toEqual({
      copiesByPlatform: { xiaohongshu: [{ title: "T", body: "B", tags: Array(12).fill("t"), quotes: Array(6).fill("q"), digest: { quote: "q", note: "n" } }] },
      edits: { "xiaohongshu:0": { title: "E", body: "EB", tags: ["x"] } },
      copyTopics: {},
      copyTopicIds: { xiaohongshu: ["t1", "2"] },
      at: 0,
    });
  });

  it("continuing an article of a book without an analysis shows it while the phase stays idle", () => {
    const f = fakeStudio([book("b1"), book("b2", "另一本")]);
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now }));
    const c = new StudioController(f.services);
    c.mount("b1");
    c.loadArticle({ id: "b2:wechat:0", bookId: "b2", bookTitle: "另一本", platform: "wechat", platformName: "公众号", title: "旧文", body: "旧正文", tags: [], hasImages: false, createdAt: 1, updatedAt: 1 });
    expect(c.get()).toMatchObject({ bookId: "b2", phase: "idle", platform: "wechat", index: 0, analysis: null, note: "已从资料库载入《另一本》的「旧文」，可继续编辑后重新导出或配图" });
    expect(c.get().copies.wechat).toEqual([{ title: "旧文", body: "旧正文", tags: [], quotes: [] }]);
  });
});
