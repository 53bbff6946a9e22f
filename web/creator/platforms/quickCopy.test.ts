import { describe, expect, it } from "vitest";
import { buildLocalNoteBody, fallbackQuickCopy, normalizeQuickCopy } from "./quickCopy";
import { POOL } from "./testPool";
import type { TopicBrief } from "./types";

const topic = (t: Partial<TopicBrief>): TopicBrief => ({ angle: "", title: "", concept: "", quote: "", method: "", forWhom: "", ...t });

describe("buildLocalNoteBody", () => {
  it("writes every paragraph whose input exists, a blank line apart", () => {
    const body = buildLocalNoteBody(topic({ concept: "拖延", method: "先做五分钟", forWhom: "如果你是深夜加班的人" }), POOL, "掌控习惯");
    expect(body).toBe(
      [
        "以前我总以为，《掌控习惯》离我很远。",
        `直到在书里看到一句话：\n\n「${POOL[0].text}」`,
        "原来，书里管这叫「拖延」。",
        `但书里最戳破我的一句话是：\n\n「${POOL[1].text}」`,
        "你是不是也在某个瞬间，被这句话戳到过？",
        "普通人到底怎么破局？\n\n👉 先做五分钟",
        "如果你也是那个深夜加班的人，评论区聊聊。",
      ].join("\n\n"),
    );
  });

  it("keeps only the two fixed paragraphs without inputs", () => {
    expect(buildLocalNoteBody(topic({}), [], "")).toBe("你是不是也在某个瞬间，被这句话戳到过？\n\n如果你也是那个在一线城市硬扛的年轻人，评论区聊聊。");
  });
});

describe("normalizeQuickCopy", () => {
  it("an empty reply yields the local body, the default tags and all pool quotes", () => {
    expect(normalizeQuickCopy({}, "掌控习惯", POOL)).toEqual({
      title: "拖延不是懒",
      body: buildLocalNoteBody(topic({}), POOL, "掌控习惯"),
      tags: ["读书笔记", "书摘", "阅读"],
      quotes: POOL.map((q) => q.text),
    });
  });

  it("cuts a long body with a mark, keeps six short tags and no brand tag", () => {
    const copy = normalizeQuickCopy(
      { title: "一个标题", body: "字".repeat(1001), tags: ["#一", "一二三四五六七八九十一二三", "二", "三", "四", "五", "六", "七"], card_seed: { concept: { term: "心流" } } },
      "书",
      POOL,
    );
    expect(copy.body).toBe(`${"字".repeat(988)}\n…（已按上限截断）`);
    expect(copy.tags).toEqual(["一", "二", "三", "四", "五", "六"]);
    expect(copy.cardSeed?.concept.term).toBe("心流");
    expect(copy).not.toHaveProperty("cards");
  });

  it("keeps a body of exactly 1000 characters", () => {
    expect(normalizeQuickCopy({ body: "字".repeat(1000) }, "书", POOL).body).toHaveLength(1000);
  });
});

describe("fallbackQuickCopy", () => {
  it("puts the topic's quote first and writes the note from two quotes", () => {
    const t = topic({ title: "别再骂自己懒了，拖延的真相其实是害怕失败啊", quote: POOL[2].text });
    const copy = fallbackQuickCopy(t, "掌控习惯", POOL);
    expect(copy.quotes).toEqual([POOL[2].text, POOL[0].text]);
    expect(copy.title).toBe(t.title.slice(0, 20));
    expect(copy.body).toBe(buildLocalNoteBody(t, [POOL[2], POOL[0]], "掌控习惯"));
    expect(copy.tags).toEqual(["读书笔记", "书摘", "阅读"]);
  });
});
