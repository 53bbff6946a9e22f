import { describe, expect, it } from "vitest";
import { containsQuote, pickNoteSentence, plainOverlap } from "./noteSentence";

const QUOTE = "拖延不是懒，是害怕自己做不好。";

describe("pickNoteSentence", () => {
  it.each([
    [
      "the insightful sentence of the body",
      "今天又拖到半夜才开始写周报\n说白了，我们怕的不是任务本身，而是做砸之后的那个自己。\n你呢？",
      "说白了，我们怕的不是任务本身，而是做砸之后的那个自己。",
    ],
    [
      "never a sentence that contains the quote or a template phrase",
      "其实书里说：拖延不是懒，是害怕自己做不好啊我们。\n其实我们都该来评论区聊聊这件事情吧朋友们。",
      "",
    ],
    [
      "a short best pick joined with the best later candidate",
      "其实我们一直在害怕做不好\n今天天气不错我们出门走走吧大家一起。\n原来你拖延的那些事，都是你最在乎的事情。",
      "其实我们一直在害怕做不好。原来你拖延的那些事，都是你最在乎的事情。",
    ],
    [
      "a trailing pause mark gives way to a full stop",
      "「真正让人拖延的，从来不是懒惰本身，而是害怕；」",
      "真正让人拖延的，从来不是懒惰本身，而是害怕。",
    ],
    ["nothing scores 3", "今天天气很好。我出门散步了。", ""],
  ])("%s", (_name, body, want) => {
    expect(pickNoteSentence({ quote: QUOTE, body })).toBe(want);
  });

  it("does not join when the two would pass the limit", () => {
    const body = "其实我们一直在害怕做不好\n原来你拖延的那些事，都是你最在乎的事情。";
    expect(pickNoteSentence({ quote: QUOTE, body, max: 30 })).toBe("其实我们一直在害怕做不好。");
  });

  it("falls back to the concept nearest the quote", () => {
    const concepts = [
      { term: "复利", plain: "每天进步一点点，长期会累积成巨大的差距。" },
      { term: "拖延", plain: "拖延往往源于害怕自己做不好，而不是懒。再多一句话。" },
    ];
    expect(pickNoteSentence({ quote: QUOTE, body: "无关的正文。", concepts })).toBe("拖延往往源于害怕自己做不好，而不是懒。");
  });

  it("falls back to the first fitting scene that speaks to the quote", () => {
    const scenes = [{ text: "周末想去爬山却一直下雨。" }, { text: "周报拖到半夜，因为害怕自己做不好被领导批评。" }];
    expect(pickNoteSentence({ quote: QUOTE, body: "", scenes })).toBe("周报拖到半夜，因为害怕自己做不好被领导批评。");
  });
});

describe("plain overlap and quote containment", () => {
  it.each([
    ["「害怕做不好」", "害怕 做不好", 4],
    ["一二", "三四", 0],
  ])("plainOverlap(%j, %j) = %d", (a, b, n) => {
    expect(plainOverlap(a, b)).toBe(n);
  });

  it.each([
    ["holds a ten-character window", "他说“不是懒，是害怕自己做不好”", QUOTE, true],
    ["only nine in a row", "不是懒是害怕自己做", QUOTE, false],
    ["a short quote must be whole", "我们都怕做不好", "怕做不好", true],
    ["an empty quote is never held", "随便一句话", "「」", false],
  ])("%s", (_name, sentence, quote, want) => {
    expect(containsQuote(sentence, quote)).toBe(want);
  });
});
