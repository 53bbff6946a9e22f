// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { CREATOR_PROFILE_DEFAULTS, CREATOR_PROFILE_KEY, creatorProfilePrompt, loadCreatorProfile, profileFromPreset, saveCreatorProfile, type CreatorProfile } from "./creatorProfile";
import { presetById, splitPresetName } from "./presets";

const on = (over: Partial<CreatorProfile>): CreatorProfile => ({ ...CREATOR_PROFILE_DEFAULTS, enabled: true, ...over });
const HEADER = "【作者人设（务必贴合，让文案像这个博主本人发的，而非通用 AI 稿）】";
const CLOSING = '· 人设是为了让稿子有"人味"，不是让你编造书中没有的内容；事实仍只取自【全书要点】与【金句池】。';

beforeEach(() => localStorage.clear());

describe("creatorProfilePrompt", () => {
  it.each<[string, CreatorProfile, string]>([
    ["switched off", { ...on({ tone: "温柔" }), enabled: false }, ""],
    ["on with only empty fields", on({ tone: "  ", emojis: " ，、 " }), ""],
    [
      "the money preset's emojis, single-spaced",
      on({ emojis: presetById("money")!.emojis }),
      [HEADER, "· 常用 emoji：💰 📈 💡 ⚠️（自然点缀，不要堆砌）", CLOSING].join("\n"),
    ],
    [
      "lists split at spaces, commas, 、 and semicolons",
      on({ catchphrases: "说白了，划重点、 关键在于;其实；真的,好", avoid: "家人们  绝绝子" }),
      [
        HEADER,
        "· 口头禅（自然融入正文，不要硬塞、不要每篇都出现）：说白了 / 划重点 / 关键在于 / 其实 / 真的 / 好",
        "· 避免用词（文中不要出现这些词，用更自然、贴合本风格的口语替代）：家人们 / 绝绝子",
        CLOSING,
      ].join("\n"),
    ],
    [
      "every line in order, fields trimmed",
      on({ positioning: " 读书 ", audience: "学生", tone: "口语", emojis: "📚", catchphrases: "说白了", avoid: "套话", signature: " —— 书友 " }),
      [
        HEADER,
        "· 定位/赛道：读书",
        "· 目标读者：学生",
        "· 语气调性：口语",
        "· 常用 emoji：📚（自然点缀，不要堆砌）",
        "· 口头禅（自然融入正文，不要硬塞、不要每篇都出现）：说白了",
        "· 避免用词（文中不要出现这些词，用更自然、贴合本风格的口语替代）：套话",
        "· 结尾固定署名/话术：—— 书友",
        CLOSING,
      ].join("\n"),
    ],
  ])("%s", (_, profile, prompt) => {
    expect(creatorProfilePrompt(profile)).toBe(prompt);
  });
});

describe("creator profile storage and presets", () => {
  it.each<[string, string | null, Partial<CreatorProfile>]>([
    ["nothing stored", null, {}],
    ["unreadable JSON", "{nope", {}],
    ["a list", "[1]", {}],
    ["a partial record", '{"enabled":true,"tone":"温柔"}', { enabled: true, tone: "温柔" }],
    ["fields of the wrong kind", '{"enabled":"yes","tone":3,"avoid":"套话"}', { avoid: "套话" }],
  ])("reads %s over the defaults", (_, raw, expected) => {
    if (raw !== null) localStorage.setItem(CREATOR_PROFILE_KEY, raw);
    expect(loadCreatorProfile()).toEqual({ ...CREATOR_PROFILE_DEFAULTS, ...expected });
  });

  it("stores the record whole", () => {
    saveCreatorProfile(on({ signature: "—— 书友" }));
    expect(loadCreatorProfile()).toEqual(on({ signature: "—— 书友" }));
  });

  it("makes a switched-on persona of a preset, without a signature", () => {
    const p = presetById("heal")!;
    expect(profileFromPreset(p)).toEqual({
      preset: "heal",
      enabled: true,
      positioning: p.positioning,
      audience: p.audience,
      tone: "温柔、克制、娓娓道来、像朋友在深夜跟你聊天",
      emojis: p.emojis,
      catchphrases: p.catchphrases,
      avoid: p.avoid,
    });
  });

  it.each([
    ["搞钱搞事业（职场狠人）", "搞钱搞事业", "职场狠人"],
    ["说书人（故事悬念流）", "说书人", "故事悬念流"],
    ["我的风格", "我的风格", ""],
  ])("splits %s into head and tail", (name, head, tail) => {
    expect(splitPresetName(name)).toEqual({ head, tail });
  });
});
