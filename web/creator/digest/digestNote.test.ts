// The AI digest note against the loopback cloud fake: what is asked, how the answer is cleaned and which
// answers are refused.
import { afterEach, describe, expect, it } from "vitest";
import { useFakeCloud } from "../../ai/cloud/testKit";
import type { BookAssets } from "../assets/types";
import { DIGEST_NOTE_FAILED, DIGEST_NOTE_PROMPT, digestNoteMessage, writeDigestNote } from "./digestNote";

const kit = useFakeCloud();
const QUOTE = "拖延不是懒，是害怕自己做不好。";
const GOOD = "我们总以为拖延是因为懒，其实很多时候，是因为太在乎。越在乎结果，越怕自己做不好，于是迟迟不敢开始。你害怕的从来不是那份工作，而是做砸之后那个被否定的自己。说到底，允许自己先做得不够好，才是走出拖延的第一步。愿我们都能对自己温柔一点。";

function answer(text: string) {
  const model = kit.cloud.ai.model;
  kit.cloud.ai.model = () => text;
  restore.push(() => (kit.cloud.ai.model = model));
}
const restore: (() => void)[] = [];
afterEach(() => restore.splice(0).forEach((f) => f()));

const assets = {
  concepts: [
    { term: "复利", plain: "小习惯长期累积", evidence: "", chapter: "" },
    { term: "完美主义", plain: "害怕做不好所以不开始", evidence: "", chapter: "" },
  ],
  scenes: [{ text: "周报拖到半夜", turn: "", chapter: "", platform: "xhs" }],
  quotes: [{ text: QUOTE }, { text: "先完成，再完美。" }],
} as unknown as BookAssets;

describe("writeDigestNote", () => {
  it("asks with the digest prompt, the quote, the book and its nearest material, and returns the cleaned note", async () => {
    answer("```text\n解读感悟：「" + GOOD.slice(0, 60) + "\n" + GOOD.slice(60) + "」\n```");
    expect(await writeDigestNote(QUOTE, "掌控习惯", assets)).toBe(GOOD);
    expect(kit.cloud.requests[0].body).toMatchObject({ system: DIGEST_NOTE_PROMPT, maxTokens: 600, temperature: 0.85 });
    expect(kit.cloud.requests[0].body).toMatchObject({ user: digestNoteMessage(QUOTE, "掌控习惯", assets) });
    expect(digestNoteMessage(QUOTE, "掌控习惯", assets)).toBe(
      [
        `金句：${QUOTE}`,
        "书名：掌控习惯",
        "",
        "书中素材（只可引用其中事实，不得新增）：",
        "概念「完美主义」：害怕做不好所以不开始",
        "概念「复利」：小习惯长期累积",
        "读者处境：周报拖到半夜",
        "同书原句：先完成，再完美。",
        "",
        "请围绕上面这句金句，写一段 110~180 字的解读感悟，直接输出正文。",
      ].join("\n"),
    );
  });

  it("writes the message without materials and with an unnamed book", () => {
    expect(digestNoteMessage(QUOTE, "", undefined)).toBe(`金句：${QUOTE}\n书名：（未填）\n\n请围绕上面这句金句，写一段 110~180 字的解读感悟，直接输出正文。`);
  });

  it.each([
    ["89 characters", GOOD.slice(0, 89)],
    ["201 characters", GOOD + "我".repeat(201 - GOOD.length)],
    ["ten consecutive characters of the quote", GOOD.slice(0, 100) + "拖延不是懒，是害怕自己"],
    ["a slogan", GOOD.slice(0, 100) + "加油吧"],
    ["a heading", "# " + GOOD],
    ["nothing in common with the quote", "今天阳光很好，风也温柔。".repeat(9)],
  ])("refuses a note of %s", async (_name, text) => {
    answer(text);
    await expect(writeDigestNote(QUOTE, "书", null)).rejects.toThrow(DIGEST_NOTE_FAILED);
  });

  it("keeps a note of exactly 90 characters", async () => {
    answer(GOOD.slice(0, 90));
    expect(await writeDigestNote(QUOTE, "书", null)).toHaveLength(90);
  });

  it("passes the cloud call's own error on", async () => {
    kit.cloud.ai.scriptNext("/api/ai/chat", { status: 429, pieces: ['{"error":"请求太频繁"}'], contentType: "application/json" });
    await expect(writeDigestNote(QUOTE, "书", null)).rejects.toThrow("请求太频繁");
  });
});
