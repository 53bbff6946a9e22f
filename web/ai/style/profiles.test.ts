// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  STYLE_KEYS,
  deleteStyleProfile,
  getActiveStyleId,
  getActiveStyleProfile,
  listStyleProfiles,
  newStyleProfile,
  saveStyleProfile,
  setActiveStyleId,
  styleProfilePrompt,
  stylePromptBlock,
  type StyleProfile,
} from "./profiles";

const blank: StyleProfile = { id: "", name: "", niche: "", audience: "", tone: "", emojis: "", catchphrases: "", avoid: "" };
const named = (id: string, over: Partial<StyleProfile> = {}): StyleProfile => ({ ...blank, id, name: id, ...over });

beforeEach(() => localStorage.clear());

describe("style profile store", () => {
  it("keeps at most 20, newest first: a 21st goes in front and the oldest leaves storage", () => {
    for (let i = 1; i <= 21; i++) saveStyleProfile(named(`p${i}`));
    const stored = JSON.parse(localStorage.getItem(STYLE_KEYS.profiles)!) as StyleProfile[];
    expect(stored).toHaveLength(20);
    expect(stored[0].id).toBe("p21");
    expect(stored.map((p) => p.id)).not.toContain("p1");
    expect(listStyleProfiles()[19].id).toBe("p2");
  });

  it("replaces a saved profile in place and trims its fields; an empty name becomes 未命名风格", () => {
    saveStyleProfile(named("a"));
    saveStyleProfile(named("b"));
    const list = saveStyleProfile(named("a", { name: "  ", tone: "  克制 " }));
    expect(list.map((p) => [p.id, p.name, p.tone])).toEqual([
      ["b", "b", ""],
      ["a", "未命名风格", "克制"],
    ]);
  });

  it("deleting the active profile clears the choice and the prompt", () => {
    saveStyleProfile(named("a", { tone: "克制" }));
    saveStyleProfile(named("b"));
    setActiveStyleId("a");
    expect(styleProfilePrompt()).toBe("语气：克制");
    expect(deleteStyleProfile("b").map((p) => p.id)).toEqual(["a"]);
    expect(getActiveStyleId()).toBe("a");
    expect(deleteStyleProfile("a")).toEqual([]);
    expect(getActiveStyleId()).toBe("");
    expect(localStorage.getItem(STYLE_KEYS.active)).toBeNull();
    expect(getActiveStyleProfile()).toBeNull();
    expect(styleProfilePrompt()).toBe("");
  });

  it("an active id whose profile is gone gives no profile and an empty prompt", () => {
    setActiveStyleId("gone");
    expect(getActiveStyleProfile()).toBeNull();
    expect(styleProfilePrompt()).toBe("");
  });

  it.each([
    ["not JSON", "{oops"],
    ["an object", '{"id":"a"}'],
    ["a number", "3"],
  ])("reads %s as an empty list", (_, raw) => {
    localStorage.setItem(STYLE_KEYS.profiles, raw);
    expect(listStyleProfiles()).toEqual([]);
  });

  it("drops entries that are not objects, empties non-text fields and names the unnamed", () => {
    localStorage.setItem(STYLE_KEYS.profiles, JSON.stringify([1, "x", null, [], { id: "a", name: 5, tone: " 冷静 ", avoid: ["x"] }]));
    expect(listStyleProfiles()).toEqual([{ ...blank, id: "a", name: "未命名风格", tone: "冷静" }]);
  });

  it("gives a stored entry without an id a new id on every read until the list is stored", () => {
    localStorage.setItem(STYLE_KEYS.profiles, JSON.stringify([{ name: "无号" }]));
    const [a] = listStyleProfiles();
    const [b] = listStyleProfiles();
    expect(a.id).toMatch(/^st_[0-9a-z]{8}$/);
    expect(b.id).not.toBe(a.id);
    saveStyleProfile(named("other"));
    expect(listStyleProfiles()[1].id).toBe(listStyleProfiles()[1].id);
  });

  it("ignores storage that refuses writes and still answers the list", () => {
    const refuse = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    try {
      expect(saveStyleProfile(named("a")).map((p) => p.id)).toEqual(["a"]);
      expect(() => setActiveStyleId("a")).not.toThrow();
    } finally {
      refuse.mockRestore();
    }
    expect(listStyleProfiles()).toEqual([]);
  });

  it("makes a fresh unsaved profile named 我的风格", () => {
    const p = newStyleProfile();
    expect(p).toEqual({ ...blank, id: p.id, name: "我的风格" });
    expect(p.id).toMatch(/^st_\d+_[0-9a-z]{6}$/);
    expect(listStyleProfiles()).toEqual([]);
  });
});

describe("stylePromptBlock", () => {
  it.each<[string, Partial<StyleProfile>, string]>([
    ["only a tone", { tone: "克制" }, "语气：克制"],
    ["nothing", {}, ""],
    [
      "every field, in order",
      { niche: "读书", audience: "学生", tone: "口语", emojis: "📚", catchphrases: "说白了", avoid: "家人们" },
      "内容定位：读书；目标读者：学生；语气：口语；可少量使用 emoji：📚；常用表达：说白了；避免使用：家人们",
    ],
    ["blank fields skipped", { niche: "  ", avoid: "套话" }, "避免使用：套话"],
  ])("%s", (_, over, block) => {
    expect(stylePromptBlock(named("x", over))).toBe(block);
  });

  it("cuts the block to 600 characters", () => {
    expect(stylePromptBlock(named("x", { niche: "长".repeat(700) }))).toHaveLength(600);
  });
});
