import { describe, expect, it } from "vitest";
import { pickEmphasis } from "./pickEmphasis";

describe("pickEmphasis", () => {
  it.each([
    ["a note under 16 characters", "钱买不来心安，真正的自由在心里", ""],
    ["no sentence scores 3", "今天天气很好我们去公园散步了很久很久。", ""],
    [
      "the turning sentence of a reflection",
      "读到这里停了很久。钱能买来选择，其实买不来心安；心安要靠自己给。愿你我都能慢一点。",
      "钱能买来选择，其实买不来心安；心安要靠自己给。",
    ],
    ["the earliest of equal scores", "真正的勇气是看清之后依然热爱。其实平凡的日子也值得认真过。", "真正的勇气是看清之后依然热爱。"],
    [
      "a long sentence gives way to its best clause",
      "读完这章我想了很多，关于工作关于家庭关于那些年我们一起走过的路还有那些说不出口的话，说到底我们并不需要别人的认可，只要自己心安就好，这才是生活本来的样子。后来。",
      "说到底我们并不需要别人的认可",
    ],
    ["a sentence that is the whole note is rejected", "其实我们从来不是在为别人而活，对吗", ""],
    ["leading pause marks are dropped from a sentence", "开头一句话而已。，其实你早就知道答案了！后面还有一些话。", "其实你早就知道答案了！"],
  ])("%s", (_name, note, want) => {
    expect(pickEmphasis(note)).toBe(want);
  });
});
