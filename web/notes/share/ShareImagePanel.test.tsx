// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";

// The canvas renderers are checked in Chromium; here they stand in as recorders.
const calls: { fn: string; args: unknown[] }[] = [];
const png = () => new Blob(["png"], { type: "image/png" });
vi.mock("./quoteCard", async (orig) => ({
  ...(await orig<typeof import("./quoteCard")>()),
  renderQuoteCard: vi.fn(async (...args: unknown[]) => (calls.push({ fn: "card", args }), png())),
}));
vi.mock("./quoteZip", () => ({ renderQuoteCardsZip: vi.fn(async (records: unknown[]) => ({ blob: new Blob(["zip"]), count: records.length })) }));
vi.mock("./longImage", () => ({ renderQuotesLongImage: vi.fn(async () => ({ blob: png(), count: 30, truncated: true, groups: 2 })) }));
vi.mock("./bigTitleCover", () => ({ renderBigTitleCover: vi.fn(async (...args: unknown[]) => (calls.push({ fn: "big", args }), png())) }));
vi.mock("./digestCard", () => ({ renderDigestCard: vi.fn(async (...args: unknown[]) => (calls.push({ fn: "digest", args }), png())) }));

import { ShareImagePanel } from "./ShareImagePanel";
import { pickEmphasis } from "../../creator";
import { pickShareQuotes } from "./shareQuotes";

afterEach(cleanup);
beforeEach(() => {
  calls.length = 0;
  localStorage.clear();
});

const QUOTES = [
  { quote: "学习的本质，是改变自己看待世界的方式，而不是记住更多的知识。", book: "认知觉醒" },
  { quote: "慢慢来，比较快。", book: "认知觉醒" },
];

function setup(quotes = QUOTES, bookTitle?: string, pick?: (note: string) => string) {
  const saved: { name: string; mime: string }[] = [];
  render(<ShareImagePanel quotes={quotes} bookTitle={bookTitle} save={async (_b, name, mime) => void saved.push({ name, mime })} pickEmphasis={pick} />);
  return saved;
}

describe("share-image panel", () => {
  it("offers the quotes and saves a single card under its file name with the remembered settings", async () => {
    const saved = setup(QUOTES, "原则");
    expect(screen.getByText("学习的本质，是改变自己看待世界的方式，而不是…")).toBeTruthy();
    fireEvent.click(screen.getByText("慢慢来，比较快。"));
    fireEvent.click(screen.getByText("杂志"));
    fireEvent.click(screen.getByText("1:1 内页"));
    fireEvent.click(screen.getByLabelText("夜色"));
    fireEvent.click(screen.getByText("开启"));
    expect(screen.getByText("1:1 · 1080×1080 PNG")).toBeTruthy();
    expect([localStorage.getItem("qm.card.layout"), localStorage.getItem("qm.card.ratio"), localStorage.getItem("qm.card.theme"), localStorage.getItem("qm.card.wm")]).toEqual(["magazine", "1:1", "night", "1"]);
    fireEvent.click(screen.getByText("单张 PNG"));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toEqual({ name: "quillmar-card-原则-慢慢来，比较快。.png", mime: "image/png" });
    expect(calls[0].args).toEqual([{ quote: "慢慢来，比较快。", book: "原则" }, expect.objectContaining({ layout: "magazine", ratio: "1:1", theme: "night", watermark: "Quillmar" })]);
  });

  it("without quotes disables the quote buttons and still makes a cover", async () => {
    const saved = setup([], "a/b:c");
    expect(screen.getByText("当前范围没有可用金句。")).toBeTruthy();
    expect((screen.getByText("单张 PNG") as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByText("批量 ZIP（0 张）") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByText("封面图"));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0].name).toBe("quillmar-cover-a_b_c.png");
    expect(calls[0].args[0]).toMatchObject({ quote: "划线精选", book: "a/b:c" });
    expect(calls[0].args[1]).toMatchObject({ layout: "cover" });
  });

  it("reports ZIP and long-image results", async () => {
    const saved = setup();
    fireEvent.click(screen.getByText("批量 ZIP（2 张）"));
    await waitFor(() => expect(screen.getByTestId("share-msg").textContent).toBe("已生成 2 张卡片并打包"));
    fireEvent.click(screen.getByText("长图 PNG"));
    await waitFor(() => expect(screen.getByTestId("share-msg").textContent).toBe("长图过长，已保留前 30 条（单图上限 16000px）"));
    expect(saved.map((s) => [s.name, s.mime])).toEqual([
      ["quillmar-cards-2.zip", "application/zip"],
      ["quillmar-long-30.png", "image/png"],
    ]);
  });

  it("warns when the link is too long for a QR code", () => {
    setup();
    fireEvent.change(screen.getByLabelText("二维码链接"), { target: { value: "https://x.example/" + "a".repeat(200) } });
    expect(screen.getByText("二维码内容过长（最多 213 字节）")).toBeTruthy();
  });

  it("makes the big-title cover and the digest card from their fields", async () => {
    const saved = setup(QUOTES, undefined, pickEmphasis);
    fireEvent.click(screen.getByText("生成大字报封面 PNG"));
    await waitFor(() => expect(screen.getByTestId("share-msg").textContent).toBe("大字报封面已生成（1080×1440，小红书首图）"));
    expect(saved[0].name).toBe("quillmar-大字报封面-这本书，我劝你别在深夜看.png");
    fireEvent.click(screen.getByText("生成 QUILLMAR 文摘卡 PNG"));
    await waitFor(() => expect(screen.getByTestId("share-msg").textContent).toBe("QUILLMAR 文摘卡已生成（1080×1440）"));
    expect(saved[1].name).toBe("quillmar-文摘卡-真正的财务自由，不是拥有多少钱，.png");
    // the reflection's turning sentence is the phrase the card sets off
    const digest = calls.find((c) => c.fn === "digest")!.args[0] as { note: string; noteEmphasis: string };
    expect(digest.noteEmphasis).toBe("钱能买来选择，其实买不来心安；心安，要靠自己给。");
    expect(digest.note).toContain(digest.noteEmphasis);
    const title = screen.getAllByRole("textbox")[2];
    fireEvent.change(title, { target: { value: "  " } });
    fireEvent.click(screen.getByText("生成大字报封面 PNG"));
    await waitFor(() => expect(screen.getByTestId("share-msg").textContent).toBe("请先填写封面标题"));
  });
});

describe("share quotes", () => {
  it("keeps 4 to 80 characters, drops repeats and stops at 12", () => {
    const marks = Array.from({ length: 30 }, (_, i) => ({ text: "字".repeat(3 + (i % 98)) + (i % 5 === 0 ? "" : String(i)) }));
    const quotes = pickShareQuotes([{ title: " ", marks: [{ text: "  一 \n 二三 " }, ...marks, { text: "x".repeat(100) }] }]);
    expect(quotes.length).toBe(12);
    expect(quotes[0]).toEqual({ quote: "一 二三", book: "读书笔记" });
    for (const q of quotes) expect(Array.from(q.quote).length).toBeGreaterThanOrEqual(4);
    expect(new Set(quotes.map((q) => q.quote)).size).toBe(12);
  });
});
