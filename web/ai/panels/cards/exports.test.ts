import { beforeEach, describe, expect, it, vi } from "vitest";
import type { SaveResult } from "../../../host/save";
import { card } from "./testkit";

const saves = vi.hoisted(() => ({ calls: [] as unknown[][], next: [] as SaveResult[] }));
vi.mock("../../../host/save", async (orig) => {
  const real = await orig<typeof import("../../../host/save")>();
  const save = async (...args: unknown[]) => (saves.calls.push(args), saves.next.shift() ?? { ok: true, target: "/d/" + args[0] });
  return { ...real, saveExportText: save, saveExportBytes: save };
});

import { exportCards, importCards } from "./exports";
import { buildCardsJson } from "./files";

beforeEach(() => {
  saves.calls = [];
  saves.next = [];
});

describe("card exports", () => {
  it("a book with only question cards saves one Anki file, and says where", async () => {
    expect(await exportCards("anki", [card()], "原则")).toBe("已导出 Anki 文件：/d/原则-basic.txt（Anki 里「导入文件」选它们；Basic 与 Cloze 必须分开导入）");
    expect(saves.calls.map((c) => [c[0], c[2], c[3]])).toEqual([["原则-basic.txt", "Anki 导入文件", "txt"]]);
  });

  it("a failed Anki save stops there", async () => {
    saves.next = [{ ok: false, error: "磁盘已满" }];
    expect(await exportCards("anki", [card(), card({ id: "z", kind: "cloze", front: "______" })], "原则")).toBe("导出失败：磁盘已满");
    expect(saves.calls).toHaveLength(1);
  });

  it.each([
    ["obsidian", { ok: true, target: "/d/a.md" }, "已导出：/d/a.md（需安装 Obsidian Spaced Repetition 插件）"],
    ["markdown", { ok: true, target: "/d/a.md", fallback: true }, "已放进「下载/Quillmar 导出」：/d/a.md"],
    ["json", { ok: true, target: "/d/a.json" }, "已导出：/d/a.json"],
    ["json", { ok: false, canceled: true }, null],
    ["markdown", { ok: false, error: "" }, "导出失败：未知错误"],
  ] as const)("%s saved as %j says %j", async (kind, result, text) => {
    saves.next = [result];
    expect(await exportCards(kind, [card()], "原则")).toBe(text);
    expect(saves.calls[0][0]).toBe("原则-复习卡片." + (kind === "json" ? "json" : "md"));
  });

  it("no cards: nothing to export", async () => {
    expect(await exportCards("json", [], "原则")).toBe("没有可导出的卡片");
    expect(saves.calls).toEqual([]);
  });
});

describe("card import", () => {
  it("cards of another book become this book's; the same file twice adds nothing the second time", () => {
    const file = buildCardsJson([card({ id: "x", bookId: "elsewhere" }), card({ id: "y", bookId: "elsewhere" })], "别的书");
    const first = importCards([], file, "b1")!;
    expect([first.count, first.added]).toEqual([2, 2]);
    expect(first.cards.every((c) => c.bookId === "b1")).toBe(true);
    const second = importCards(first.cards, file, "b1")!;
    expect([second.count, second.added, second.cards.length]).toEqual([2, 0, 2]);
  });

  it("fills in what a file left out and refuses what is not a card file", () => {
    const sparse = JSON.stringify({ format: "quillmar-cards", cards: [{ id: "s", front: "f", back: "b", kind: "cloze" }] });
    expect(importCards([], sparse, "b1", 9)!.cards[0]).toEqual({ id: "s", bookId: "b1", front: "f", back: "b", kind: "cloze", tags: [], origin: "auto", createdAt: 9, updatedAt: 9, dueAt: 9, intervalDays: 0, ease: 2.5, reps: 0, lapses: 0 });
    expect(importCards([], "[]", "b1")).toBeNull();
  });
});
