// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReviewCard } from "../../../store/records";
import { card } from "./testkit";

const h = vi.hoisted(() => ({
  ready: true as boolean,
  assets: null as unknown,
  generate: null as null | ((...a: unknown[]) => Promise<{ front: string; back: string }[]>),
}));

vi.mock("../../engines", async (orig) => ({
  ...(await orig<typeof import("../../engines")>()),
  aiReadiness: () => (h.ready ? { ready: true, via: "cloud" } : { ready: false, reason: "未登录" }),
}));
vi.mock("../../cache", () => ({ getBookAssets: () => h.assets, useAnalysisVersion: () => 0 }));
vi.mock("../../pipelines", () => ({ generateReviewCards: (...a: unknown[]) => h.generate!(...a) }));

import { NoModelError } from "../../engines";
import { ReviewPanel, type CardRepo } from "./ReviewPanel";

/** The repository's card operations over a list. */
function memoryRepo(initial: ReviewCard[]): CardRepo & { all: ReviewCard[] } {
  const r = {
    all: [...initial],
    listCards: (bookId?: string) => r.all.filter((c) => bookId === undefined || c.bookId === bookId),
    upsertCard: (c: ReviewCard) => {
      const stored = { ...c, updatedAt: Math.max(c.updatedAt, Date.now()) };
      const i = r.all.findIndex((x) => x.id === c.id);
      if (i >= 0) r.all[i] = stored;
      else r.all.push(stored);
      return stored;
    },
    upsertCards: (list: ReviewCard[]) => list.forEach((c) => (r.all = [...r.all.filter((x) => x.id !== c.id), c])),
    removeCard: (id: string) => (r.all = r.all.filter((c) => c.id !== id)),
    removeCardsByBook: (bookId: string) => (r.all = r.all.filter((c) => c.bookId !== bookId)),
  };
  return r;
}

const full = { text: "正文", truncated: false, chapters: [], titleForDisplay: "原则" };
const mount = (repo: CardRepo, report = vi.fn(), onJump = vi.fn()) =>
  render(<ReviewPanel bookId="b1" title="原则" full={full} embed cardRepo={repo} report={report} onJump={onJump} />);
const click = (text: string) => fireEvent.click(screen.getByText(text));

beforeEach(() => {
  h.ready = true;
  h.assets = null;
  h.generate = null;
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe("ReviewPanel", () => {
  it("a review run: a card graded 0 comes back after the rest; the run ends when every card has passed", () => {
    const repo = memoryRepo([card({ id: "a", front: "甲问", back: "甲答" }), card({ id: "b", front: "乙问", back: "乙答", reps: 1, dueAt: 5 })]);
    mount(repo);
    click("开始复习");
    expect(screen.getByText("剩余 2 张 · 本轮已答 0 次")).toBeTruthy();
    expect(screen.getByText("甲问")).toBeTruthy();
    click("想不起来（10 分钟后重来）");
    expect(screen.getByText("乙问")).toBeTruthy();
    click("点击卡片查看答案");
    click("容易");
    expect(screen.getByText("甲问")).toBeTruthy();
    expect(screen.getByText("剩余 1 张 · 本轮已答 2 次")).toBeTruthy();
    click("点击卡片查看答案");
    expect(screen.getByText("甲答")).toBeTruthy();
    expect(screen.queryByText("很勉强")).toBeTruthy();
    expect(screen.queryByText("想不起来（10 分钟后重来）")).toBeNull();
    click("想起来了");
    expect(screen.getByRole("status").textContent).toBe("本轮复习完成：3 次作答，正确 2 次");
    expect(screen.getByText(/本轮已作答 3 次，正确 2 次。/)).toBeTruthy();
    expect(repo.all.find((c) => c.id === "a")).toMatchObject({ lapses: 1, reps: 1, intervalDays: 1 });
  });

  it("two grades before a render grade two cards", () => {
    const repo = memoryRepo([card({ id: "a", front: "甲问" }), card({ id: "b", front: "乙问" })]);
    mount(repo);
    click("开始复习");
    const forgot = screen.getByText("想不起来（10 分钟后重来）");
    act(() => {
      fireEvent.click(forgot);
      fireEvent.click(forgot);
    });
    expect(repo.all.map((c) => c.lapses)).toEqual([1, 1]);
  });

  it("with nothing due the run does not start", () => {
    mount(memoryRepo([card({ dueAt: Date.now() + 1e9 })]));
    click("开始复习");
    expect(screen.getByRole("status").textContent).toBe("当前没有到期卡片。可以先「✦ 生成卡片」，或稍后再来。");
  });

  it("cards from the book's analysis: made, merged, reported to the dock; making them again adds none", () => {
    h.assets = { concepts: [{ term: "飞轮", plain: "正反馈的循环" }], methods: [], quotes: [{ text: "慢就是快", chapter: "第二章" }] };
    const repo = memoryRepo([card({ id: "old", origin: "auto", front: "旧" }), card({ id: "other", bookId: "b2" })]);
    const report = vi.fn();
    mount(repo, report);
    click("生成卡片");
    expect(repo.listCards("b1").map((c) => c.front)).toEqual(["什么是「飞轮」？", "「慢就是快」出自哪本书的哪一章？"]);
    expect(repo.listCards("b2")).toHaveLength(1);
    expect(report).toHaveBeenLastCalledWith("卡片已生成", 100);
    expect(screen.getByRole("status").textContent).toBe("从拆书素材做了 2 张卡片，新增 2 张");
    click("生成卡片");
    expect(screen.getByRole("status").textContent).toBe("从拆书素材做了 2 张卡片，新增 0 张");
    expect(repo.listCards("b1")).toHaveLength(2);
  });

  it("an analysis without usable material says so and changes nothing", () => {
    h.assets = { concepts: [{ term: "短", plain: "短" }] };
    const repo = memoryRepo([]);
    mount(repo);
    click("生成卡片");
    expect(screen.getByRole("status").textContent).toBe("这本书的拆书素材暂无可做成卡片的内容");
    expect(repo.all).toEqual([]);
  });

  it("model cards: progress labels on the button and to the dock, a live preview, then the merged cards", async () => {
    let finish!: (v: { front: string; back: string }[]) => void;
    h.generate = (_full, onProgress, limit, domain, onPartial) => {
      expect([limit, domain]).toEqual([20, "business"]);
      (onProgress as (l: string) => void)("AI 卡片：通读第 1 / 6 段");
      (onPartial as (c: unknown[]) => void)([{ front: "一二三四五六七八九十一二三四五六七八九", back: "x" }, { front: "第二个问题", back: "y" }]);
      return new Promise((r) => (finish = r));
    };
    const repo = memoryRepo([]);
    const report = vi.fn();
    mount(repo, report);
    click("生成卡片");
    expect(report.mock.calls.slice(0, 2)).toEqual([
      ["AI 正在生成卡片…", 0],
      ["AI 卡片：通读第 1 / 6 段", 50],
    ]);
    expect((screen.getByText("AI 卡片：通读第 1 / 6 段") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("已产出 2 张卡片：一二三四五六七八九十一二三四五六七八、第二个问题…")).toBeTruthy();
    await act(async () => finish([{ front: "问", back: "答" }]));
    expect(repo.all).toMatchObject([{ front: "问", back: "答", origin: "ai", kind: "qa", tags: ["原则"] }]);
    expect(repo.all[0].id).toMatch(/^rc_ai_/);
    expect(screen.getByRole("status").textContent).toBe("AI 通读生成 1 张卡片，新增 1 张（已自动合并去重）");
  });

  it.each([
    ["no model", () => Promise.reject(new NoModelError()), "AI 生成失败：登录 Quillmar 账号即可云端生成卡片"],
    ["a failure", () => Promise.reject(new Error("网络断开")), "AI 生成失败：网络断开"],
    ["no cards", () => Promise.resolve([]), "AI 没有返回可用卡片（可能模型未配置或网络异常）"],
  ])("model generation with %s leaves the cards as they were", async (_n, gen, text) => {
    h.generate = gen;
    const repo = memoryRepo([card()]);
    const report = vi.fn();
    mount(repo, report);
    click("生成卡片");
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe(text));
    expect(repo.all).toEqual([card()]);
    if (text.startsWith("AI 生成失败")) expect(report).toHaveBeenLastCalledWith(text.replace("AI 生成失败", "生成失败"), 100);
  });

  it("without a ready model the generate button gives way to the reason", () => {
    h.ready = false;
    h.assets = { concepts: [{ term: "飞轮", plain: "正反馈的循环" }] };
    mount(memoryRepo([]));
    expect(screen.queryByText("生成卡片")).toBeNull();
    expect(screen.getByText("AI 不可用：未登录")).toBeTruthy();
  });

  it("hand-made cards: added open for editing; empty texts refused; a saved edit becomes manual", () => {
    const repo = memoryRepo([]);
    mount(repo);
    expect(screen.getByText("还没有卡片。")).toBeTruthy();
    click("+ 手动加一张");
    const [front, back] = screen.getAllByRole("textbox") as HTMLTextAreaElement[];
    expect([front.value, back.value]).toEqual(["新卡片：问题", "答案"]);
    fireEvent.change(front, { target: { value: "  " } });
    click("保存");
    expect(screen.getByRole("status").textContent).toBe("正面与背面都不能为空");
    fireEvent.change(front, { target: { value: " 什么是复盘？ " } });
    click("保存");
    expect(repo.all).toMatchObject([{ front: "什么是复盘？", back: "答案", origin: "manual", kind: "qa", ease: 2.5 }]);
    expect(repo.all[0].id).toMatch(/^rc_manual_/);
    expect(screen.getByText("问答 · 手动")).toBeTruthy();
  });

  it("card actions: pause dims, resume, jump back to the text, delete", () => {
    const repo = memoryRepo([card({ blockIdx: 12, reps: 2, lapses: 1 })]);
    const onJump = vi.fn();
    mount(repo, vi.fn(), onJump);
    expect(screen.getByText("问答 · AI · 复习 3 次")).toBeTruthy();
    click("问");
    expect(screen.getByText("答")).toBeTruthy();
    click("暂停");
    expect(document.querySelector(".rc-card.suspended")).toBeTruthy();
    expect(repo.all[0].suspended).toBe(true);
    click("恢复");
    expect(repo.all[0].suspended).toBe(false);
    click("回原文");
    expect(onJump).toHaveBeenCalledWith(12);
    click("删除");
    expect(repo.all).toEqual([]);
  });

  it("statistics tab", () => {
    mount(memoryRepo([card({ reps: 3, lapses: 1, dueAt: Date.now() + 1e9 }), card({ id: "n" })]));
    click("统计");
    const values = [...document.querySelectorAll(".rc-stat")].map((s) => s.textContent);
    expect(values).toEqual(["总卡片2", "未学过1", "待复习1", "已暂停0", "正确率75%", "平均难度因子2.50"]);
    expect(screen.getByText("全部 2")).toBeTruthy();
    expect(screen.getByText("待复习 1")).toBeTruthy();
  });
});
