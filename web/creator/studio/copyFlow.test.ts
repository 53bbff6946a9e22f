import { describe, expect, it } from "vitest";
import { StudioController } from "./controller";
import { batchGenerate, generateCopies, scheduleAll } from "./copyFlow";
import { analysisWith, book, fakeStudio, topic } from "./testkit";
import type { Topic } from "./types";

const XHS = [topic("t1", "金句共鸣", "xhs", "一个超过二十个字的选题标题会被裁剪到平台的上限之内"), topic("t2", "方法清单", "both"), topic("t3", "口播视频", "douyin")];

function ready(items: Topic[] = XHS, over: Parameters<typeof fakeStudio>[1] = {}) {
  const f = fakeStudio([book("b1", "原则")], over);
  f.cache.set("b1", analysisWith("b1", items, { at: f.clock.now }));
  const c = new StudioController(f.services);
  c.mount("b1");
  c.set({ selected: items.map((t) => t.id) });
  return { f, c };
}

const reply = (body: string) => JSON.stringify({ title: "模型标题", body });

describe("copy generation", () => {
  it.each([
    ["xiaohongshu", ["t1", "t2"], "一个超过二十个字的选题标题会被裁剪到平台"],
    ["douyin", ["t2", "t3"], "选题t2"],
    ["weibo", ["t1", "t2"], ""],
    ["douban", ["t1", "t2"], ""],
  ])("for %s writes the suiting topics %j, the first titled %j", async (platform, ids, title) => {
    const { f, c } = ready();
    c.set({ platform });
    await generateCopies(c, platform);
    const st = c.get();
    expect(st.copyTopicIds[platform]).toEqual(ids);
    expect(st.copies[platform][0].title).toBe(title);
    expect(st.phase).toBe("done");
    expect(f.articles.get(`b1:${platform}:0`)?.platformName).toBe(f.services.getPlatform(platform).name);
  });

  it("asks for 抖音 topics when the pool has none", async () => {
    const { f, c } = ready([topic("t1", "金句共鸣", "xhs")]);
    await generateCopies(c, "douyin");
    expect(c.get().error).toBe("请先勾选适合「抖音」的选题（当前选中 0 条）");
    expect(f.chat).not.toHaveBeenCalled();
  });

  it("retries a critique-like body once with the rewrite demand and a higher temperature", async () => {
    const { f, c } = ready([topic("t1", "金句共鸣")]);
    f.chat.mockResolvedValueOnce(reply("隐含前提是作者假设")).mockResolvedValueOnce(reply("我以前也这样"));
    await generateCopies(c, "xiaohongshu");
    const [first, second] = f.chat.mock.calls;
    expect(first[0]).toBe("【文风】你是小红书读书内容创作者。严格只输出一个 JSON 对象，不要解释、不要 markdown 围栏。");
    expect(first[2]).toEqual({ maxTokens: 3000, temperature: 0.7 });
    expect(second[1]).toContain("【重写要求】上一版写成了论文批注");
    expect(second[2]).toEqual({ maxTokens: 3000, temperature: 0.85 });
    expect(c.get().copies.xiaohongshu.map((x) => x.body)).toEqual(["我以前也这样"]);
  });

  it("skips a topic that fails twice, and brings the old copies back when every topic fails", async () => {
    const { f, c } = ready([topic("t1", "金句共鸣")]);
    const old = [{ title: "旧", body: "旧正文", tags: [], quotes: [] }];
    c.set({ copies: { xiaohongshu: old } });
    f.chat.mockResolvedValue(reply("隐含前提"));
    await generateCopies(c, "xiaohongshu");
    expect(c.get()).toMatchObject({ phase: "review", note: "", error: "第 1 条（金句共鸣）没生成成功：正文写成了论文批注，不是能发的小红书文案。已跳过、没有写入垃圾稿，可再点「重新生成文案」。" });
    expect(c.get().copies.xiaohongshu).toBe(old);
  });

  it("writing again replaces the articles at the same positions and keeps their creation times", async () => {
    const { f, c } = ready();
    await generateCopies(c, "xiaohongshu");
    const created = f.articles.get("b1:xiaohongshu:1")!.createdAt;
    f.clock.now += 60_000;
    f.chat.mockResolvedValue(reply("第二版"));
    await generateCopies(c, "xiaohongshu");
    expect(f.articles.get("b1:xiaohongshu:1")).toMatchObject({ createdAt: created, updatedAt: f.clock.now, body: "第二版" });
    expect(f.articles.size).toBe(2);
  });

  it("a batch of five ticked platforms runs the first four, three topics each, and keeps the current platform", async () => {
    const items = ["a", "b", "c", "d"].map((id) => topic(id, "金句共鸣", "both"));
    const { c } = ready(items);
    c.set({ batchPlatforms: ["weibo", "xiaohongshu", "wechat", "douyin", "douban"], batchOpen: true, platform: "wechat" });
    await batchGenerate(c);
    const st = c.get();
    expect(Object.keys(st.copies).sort()).toEqual(["douyin", "wechat", "weibo", "xiaohongshu"]);
    expect(Object.values(st.copies).map((l) => l.length)).toEqual([3, 3, 3, 3]);
    expect(st).toMatchObject({ platform: "wechat", batchOpen: false, batchNote: "", note: "批量出稿完成：微博 / 小红书 / 公众号 / 抖音（每个平台各 3 条，可在上方切换查看）" });
  });
});

describe("scheduling", () => {
  it("puts three copies from a Monday 10:00 on Tuesday 0:00, Thursday 8:00 and Saturday 16:00", async () => {
    const { f, c } = ready();
    c.set({ copies: { xiaohongshu: ["一", "二", "三"].map((t) => ({ title: t, body: t, tags: [], quotes: [] })) }, copyTopics: { xiaohongshu: ["金句共鸣"] } });
    f.clock.now = new Date(2026, 11, 14, 10, 0).getTime();
    scheduleAll(c);
    const dates = (f.scheduled as { date: number; title: string; topicType: string }[]).map((e) => [new Date(e.date).getDay(), new Date(e.date).getHours(), e.title, e.topicType]);
    expect(dates).toEqual([
      [2, 0, "一", "金句共鸣"],
      [4, 8, "二", ""],
      [6, 16, "三", ""],
    ]);
    expect(c.get().note).toBe("已把 3 条按「每周 3 篇」排进发布日历，去「发布日历」看排期");
  });
});
