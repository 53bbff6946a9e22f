import { describe, expect, it } from "vitest";
import { MemoryStorage, newStore, newWorld } from "../../store/testkit";
import type { Mark, PlazaShare } from "../../store";
import {
  AVATAR_COLORS,
  avatarColorFor,
  makeSharePack,
  publishCards,
  readSharePack,
  relativeTime,
  sampleShares,
  seedOnce,
  SEEDED_KEY,
  SharePackError,
} from "./cards";

const mark = (over: Partial<Mark>): Mark => ({ id: "m1", bookId: "b1", blockIdx: 0, start: 0, end: 4, text: "原文", color: "green", note: "", createdAt: 1, ...over });
const NOW = 1_780_000_000_000;
const HOUR = 3_600_000;

describe("avatars and times", () => {
  it("gives a nickname the same colour every time, from the seven", () => {
    for (const name of ["我", "林间读者", "a much longer nickname than usual 😀", ""]) {
      expect(avatarColorFor(name)).toBe(avatarColorFor(name));
      expect(AVATAR_COLORS).toContain(avatarColorFor(name));
    }
    // h = 0 * 31 + 0x6211 = 25105; 25105 % 7 = 3
    expect(avatarColorFor("我")).toBe(AVATAR_COLORS[3]);
  });

  it.each([
    [30_000, "刚刚"],
    [61_000, "1 分钟前"],
    [59 * 60_000, "59 分钟前"],
    [HOUR, "1 小时前"],
    [25 * HOUR, "1 天前"],
    [29 * 24 * HOUR, "29 天前"],
  ])("%s ms ago reads %s", (ago, text) => {
    expect(relativeTime(NOW - ago, NOW)).toBe(text);
  });

  it("shows the date beyond 30 days", () => {
    expect(relativeTime(NOW - 31 * 24 * HOUR, NOW)).toBe(new Date(NOW - 31 * 24 * HOUR).toLocaleDateString("zh-CN"));
  });
});

describe("samples", () => {
  it("are the six cards with their colours, ages, likes and comments", () => {
    const s = sampleShares(NOW);
    expect(s.map((c) => c.id)).toEqual(["seed_1", "seed_2", "seed_3", "seed_4", "seed_5", "seed_6"]);
    expect(s.map((c) => c.kind)).toEqual(["note", "highlight", "note", "highlight", "note", "highlight"]);
    expect(s.map((c) => c.color)).toEqual(["yellow", "blue", "green", "red", "yellow", "blue"]);
    expect(s.map((c) => (NOW - c.createdAt) / HOUR)).toEqual([5, 26, 50, 73, 120, 200]);
    expect(s.map((c) => c.likes)).toEqual([42, 88, 31, 57, 64, 39]);
    expect(s.map((c) => c.comments.map((x) => (NOW - x.createdAt) / HOUR))).toEqual([[3], [], [40, 20], [], [], []]);
    expect(s.every((c) => c.seed && !c.mine && !c.liked)).toBe(true);
  });

  it("are placed once, beside cards already stored (a restored backup), and never come back", () => {
    let stored: PlazaShare[] = [{ ...sampleShares(NOW)[0], id: "sh_restored", seed: false, mine: true }];
    const repo = { listShares: () => stored, saveShares: (l: PlazaShare[]) => void (stored = l) };
    const storage = new MemoryStorage();
    expect(seedOnce(repo, storage, NOW)).toBe(true);
    expect(stored.map((c) => c.id)).toEqual(["sh_restored", "seed_1", "seed_2", "seed_3", "seed_4", "seed_5", "seed_6"]);
    expect(storage.getItem(SEEDED_KEY)).toBe("1");
    stored = [];
    expect(seedOnce(repo, storage, NOW)).toBe(false);
    expect(stored).toEqual([]);
  });
});

describe("publishing", () => {
  const book = { title: "边城", author: "沈从文" };
  const seq = () => {
    let i = 0;
    return () => ((i++ * 7) % 36) / 36;
  };

  it("makes one card per ticked mark, same time, different ids; a note makes a note card quoting the note", () => {
    const cards = publishCards({ nickname: " 小林 ", book, marks: [mark({}), mark({ id: "m2", note: "  想到了故乡  ", color: "red" })], text: "推荐", now: NOW, random: seq() });
    expect(cards.map((c) => [c.kind, c.excerpt, c.color, c.bookTitle, c.bookAuthor, c.author, c.comment])).toEqual([
      ["highlight", "原文", "green", "边城", "沈从文", "小林", "推荐"],
      ["note", "想到了故乡", "red", "边城", "沈从文", "小林", "推荐"],
    ]);
    expect(cards[0].id).not.toBe(cards[1].id);
    expect(cards[0].id).toMatch(/^sh_[0-9a-z]+_[0-9a-z]{4}$/);
    expect(cards.every((c) => c.createdAt === NOW && c.mine && c.likes === 0 && c.comments.length === 0)).toBe(true);
  });

  it.each([
    ["marks without a book", { book: null, marks: [mark({})], text: "" }, [["highlight", "我的读书"]]],
    ["a text without a book", { book: null, marks: [], text: "好书" }, [["review", "我的读书随想"]]],
    ["a text about a book", { book, marks: [], text: "好书" }, [["review", "边城"]]],
    ["a blank text and no marks", { book, marks: [], text: "  " }, []],
  ])("%s", (_n, input, expected) => {
    const cards = publishCards({ nickname: "", now: NOW, ...input });
    expect(cards.map((c) => [c.kind, c.bookTitle])).toEqual(expected);
    for (const c of cards) expect(c.author).toBe("我");
    if (cards[0]?.kind === "review") expect([cards[0].excerpt, cards[0].color]).toEqual(["", undefined]);
  });

  it("gives distinct ids even when the random tail repeats", () => {
    const cards = publishCards({ nickname: "a", book, marks: [mark({}), mark({ id: "2" }), mark({ id: "3" })], text: "", now: NOW, random: () => 0 });
    expect(new Set(cards.map((c) => c.id)).size).toBe(3);
  });
});

describe("share pack", () => {
  const mine = publishCards({ nickname: "小林", book: { title: "边城", author: "沈从文" }, marks: [mark({})], text: "推荐", now: NOW });

  it("exports only the user's cards and imports them on another device as someone else's", () => {
    const text = makeSharePack([...mine, ...sampleShares(NOW)], NOW);
    const pack = JSON.parse(text);
    expect([pack.app, pack.version, pack.exportedAt, pack.cards.length]).toEqual(["Quillmar", 1, NOW, 1]);
    expect(text).toContain('\n  "app"');
    const back = readSharePack(text, NOW + 1);
    expect(back).toHaveLength(1);
    expect(back[0]).toMatchObject({ bookTitle: "边城", excerpt: "原文", comment: "推荐", mine: false, seed: false, liked: false });
    expect(back[0].id).toMatch(/^imp_/);
  });

  it("refuses text that is not JSON, and reads a pack without cards as none", () => {
    expect(() => readSharePack("{not json")).toThrow(SharePackError);
    expect(() => readSharePack("{not json")).toThrow("分享包解析失败");
    expect(readSharePack('{"app":"x"}')).toEqual([]);
    expect(readSharePack('{"cards":"lots"}')).toEqual([]);
    expect(readSharePack("[1,2]")).toEqual([]);
  });

  it("makes every field of a hostile card whole, skips non-objects, and the store can still save them", async () => {
    const hostile = JSON.stringify({
      cards: [
        null,
        "text",
        [],
        { excerpt: 5, kind: "evil", createdAt: "yesterday", likes: -3, comments: "none", color: 7, liked: true, mine: true },
        { author: "甲", kind: "note", createdAt: 10, likes: 2.7, comments: [null, { text: "好", createdAt: "x" }, 5], color: "blue" },
      ],
    });
    const cards = readSharePack(hostile, NOW);
    expect(cards).toHaveLength(2);
    expect(cards[0]).toMatchObject({ author: "", kind: "review", excerpt: "", createdAt: NOW, likes: 0, comments: [], liked: false, mine: false });
    expect(cards[0].color).toBeUndefined();
    expect(cards[1]).toMatchObject({ author: "甲", kind: "note", createdAt: 10, likes: 2, color: "blue" });
    expect(cards[1].comments).toEqual([{ id: expect.stringMatching(/^c_/), author: "", text: "好", createdAt: NOW }]);

    // the cards go through a real store: the shares table is written and read back in the next page life
    const world = newWorld();
    const first = newStore(world);
    await first.initRepository(null);
    first.repo.saveShares([...cards, ...first.repo.listShares()]);
    await first.saveEverythingNow();
    const second = newStore(world);
    await second.initRepository(null);
    expect(second.repo.listShares().map((c) => c.kind).sort()).toEqual(["note", "review"]);
  });
});
