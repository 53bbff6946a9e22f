import { describe, expect, it } from "vitest";
import { withXhsVoice, XHS_EMPATHY_BLOCK, XHS_QUALITY_BLOCK, XHS_VOICE_BLOCK, XHS_VOICE_SHORT, XHS_EMPATHY_SHORT, XHS_TOPIC_VOICE } from "./blocks";

const ALL = `${XHS_VOICE_BLOCK}\n\n${XHS_QUALITY_BLOCK}\n\n${XHS_EMPATHY_BLOCK}`;

describe("withXhsVoice", () => {
  it.each([
    ["an empty text gets the three blocks in order", "  ", ALL],
    ["a system line goes between the voice block and the others", "你是选题策划。", `${XHS_VOICE_BLOCK}\n\n你是选题策划。\n\n${XHS_QUALITY_BLOCK}\n\n${XHS_EMPATHY_BLOCK}`],
    ["a text with all three tags is only trimmed", `  xhs-voice-1 xhs-quality-1 xhs-empathy-1 \n`, "xhs-voice-1 xhs-quality-1 xhs-empathy-1"],
    ["a short voice block counts as the voice", `${XHS_TOPIC_VOICE}\n你是选题策划。`, `${XHS_TOPIC_VOICE}\n你是选题策划。\n\n${XHS_QUALITY_BLOCK}\n\n${XHS_EMPATHY_BLOCK}`],
  ])("%s", (_name, system, want) => {
    expect(withXhsVoice(system)).toBe(want);
  });

  it.each(["", "系统", XHS_VOICE_SHORT, XHS_EMPATHY_SHORT, ALL])("applied twice changes nothing (%#)", (system) => {
    const once = withXhsVoice(system);
    expect(withXhsVoice(once)).toBe(once);
  });
});

describe("the rule blocks", () => {
  it.each([
    [XHS_VOICE_BLOCK, "【文风法则 xhs-voice-1】", 700, 1500],
    [XHS_QUALITY_BLOCK, "【小红书爆款文案强制红线 xhs-quality-1 · 必须遵守】", 250, 450],
    [XHS_EMPATHY_BLOCK, "【情绪共鸣铁律 xhs-empathy-1 · 末尾最高权重，但不得覆盖 JSON 契约与事实护栏】", 550, 950],
  ])("open with their tag line and keep their size (%#)", (block, first, min, max) => {
    expect(block.split("\n")[0]).toBe(first);
    expect(block.length).toBeGreaterThan(min);
    expect(block.length).toBeLessThan(max);
  });
});
