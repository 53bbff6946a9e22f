// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { DraftsBox } from "./DraftsBox";
import { MetricsPage } from "./MetricsPage";
import { ContentAssetStats } from "./ContentAssetStats";
import { buildContentAssets } from "./contentAssets";
import { listMetrics } from "./metricsStore";

const DAY = 24 * 60 * 60 * 1000;
const today = () => {
  const d = new Date();
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
};
const draft = (id: string, scheduledAt: number, over: object = {}) => ({
  id, title: id, text: "正文  内容\n\n第二段", platform: "xiaohongshu", status: scheduledAt ? "scheduled" : "draft", scheduledAt, createdAt: 1, updatedAt: 1, ...over,
});

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("drafts box", () => {
  it("puts drafts in their day groups and marks the overdue one late", () => {
    localStorage.setItem(
      "qm.drafts",
      JSON.stringify([draft("昨天", today() - DAY), draft("今天", today()), draft("六天后", today() + 6 * DAY), draft("七天后", today() + 7 * DAY), draft("无期", 0), draft("已发", 0, { status: "posted" })]),
    );
    render(<DraftsBox />);
    const group = (key: string) => [...document.querySelectorAll(`[data-group="${key}"] [data-testid="dr-row"] strong`)].map((e) => e.textContent);
    expect([group("overdue"), group("today"), group("week"), group("later"), group("unscheduled"), group("posted")]).toEqual([["昨天"], ["今天"], ["六天后"], ["七天后"], ["无期"], ["已发"]]);
    expect(document.querySelector('[data-group="overdue"] .dr-day.late')).toBeTruthy();
    expect(document.querySelector('[data-group="today"] .dr-day.late')).toBeNull();
    expect(screen.getByText("共 6 条 · 2 条待发")).toBeTruthy();
    expect(screen.getByText("有 2 条稿已到计划日，别忘了发。")).toBeTruthy();
    expect(document.querySelector(".dr-preview")!.textContent).toBe("正文 内容 第二段");
  });

  it("refuses an empty text, saves a new draft and hands a posted one to the metrics page", () => {
    const go = vi.fn();
    render(<DraftsBox onGoMetrics={go} />);
    expect(screen.getByText("在「导出 → 平台模板」里生成文案后点「存入草稿箱」，或在上面新建一条。")).toBeTruthy();
    fireEvent.click(screen.getByText("+ 新建草稿"));
    expect((screen.getByText("+ 新建草稿") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("把导出的文案粘贴到这里，或直接手写。"), { target: { value: "   " } });
    fireEvent.click(screen.getByText("保存"));
    expect(screen.getByText("正文不能为空")).toBeTruthy();
    fireEvent.click(screen.getByText("清除排期"));
    fireEvent.change(screen.getByPlaceholderText("把导出的文案粘贴到这里，或直接手写。"), { target: { value: "  一条文案  " } });
    fireEvent.click(screen.getByText("保存"));
    expect(screen.getByText("已保存")).toBeTruthy();
    const row = screen.getByTestId("dr-row");
    expect(row.querySelector("strong")!.textContent).toBe("未命名草稿");
    expect(row.closest("[data-group]")!.getAttribute("data-group")).toBe("unscheduled");
    fireEvent.click(within(row).getByText("标记已发"));
    expect(screen.getByText("已标记发布")).toBeTruthy();
    expect(screen.getByTestId("dr-posted-tip").textContent).toContain("《未命名草稿》已标记发布。");
    fireEvent.click(screen.getByText("去录入数据 →"));
    expect(go).toHaveBeenCalledWith(expect.objectContaining({ title: "未命名草稿", text: "一条文案" }));
    expect(screen.queryByTestId("dr-posted-tip")).toBeNull();
  });
});

describe("metrics page", () => {
  it("fills the form from a seed once per token, keeps digits only and saves the entry", () => {
    const seed = { token: 42, draftId: "d1", title: "《论语》", platform: "wechat", publishedAt: new Date(2026, 11, 1, 20, 5).getTime() };
    const first = render(<MetricsPage seed={seed} />);
    expect(screen.getByText("已从草稿带出标题与平台，填完数字点保存")).toBeTruthy();
    expect((screen.getByPlaceholderText("标题（如书名）") as HTMLInputElement).value).toBe("《论语》");
    expect((screen.getByLabelText("发布时间") as HTMLInputElement).value).toBe("2026-12-01T20:05");
    const views = screen.getByLabelText("阅读") as HTMLInputElement;
    fireEvent.change(views, { target: { value: "1.5k" } });
    expect(views.value).toBe("15");
    fireEvent.click(screen.getByText("保存"));
    expect(listMetrics()[0]).toMatchObject({ draftId: "d1", title: "《论语》", platform: "wechat", views: 15, likes: 0, publishedAt: seed.publishedAt });
    expect(listMetrics()[0].followers).toBeUndefined();
    expect(screen.getByText("已保存")).toBeTruthy();
    expect(screen.getAllByTestId("mx-entry")).toHaveLength(1);
    expect(screen.getByTestId("mx-entry").textContent).toContain("阅读 15 · 赞 0 · 藏 0 · 评 0");
    first.unmount();
    // shown again with the same hand-over: the form stays closed
    render(<MetricsPage seed={seed} />);
    expect(screen.queryByTestId("mx-form")).toBeNull();
  });

  it("refuses a blank title and says so", () => {
    render(<MetricsPage />);
    expect(screen.getByText("还没有数据。")).toBeTruthy();
    fireEvent.click(screen.getByText("+ 录入一篇"));
    fireEvent.click(screen.getByText("保存"));
    expect(screen.getByText("请填标题")).toBeTruthy();
    expect(listMetrics()).toEqual([]);
  });

  it("recommends the hour with two entries and shows a dash for an entry without views", () => {
    const at = (h: number, views: number, id: string) => ({ id, title: id, platform: "xiaohongshu", publishedAt: new Date(2026, 11, 1, h).getTime(), views, likes: 1, saves: 0, comments: 0, createdAt: 1 });
    localStorage.setItem("qm.metrics", JSON.stringify([at(20, 100, "a"), at(20, 300, "b"), at(9, 0, "c")]));
    render(<MetricsPage />);
    expect(screen.getByTestId("mx-best").textContent).toBe("阅读最高：20:00（均 200 阅读）");
    expect(screen.getAllByTestId("mx-entry")[2].querySelector(".mx-rate")!.textContent).toBe("—");
    expect(screen.getByTestId("mx-hours").querySelectorAll(".mx-bar.best")).toHaveLength(1);
  });
});

describe("content-asset statistics", () => {
  it("filters rows, opens one detail at a time and exports without toggling", async () => {
    const data = buildContentAssets({
      books: [{ id: "a", title: "论语", author: "孔子", addedAt: 2, lastReadAt: null }, { id: "b", title: "空书", author: "", addedAt: 1, lastReadAt: null }],
      marks: { a: [{ text: "学而时习之，不亦说乎", note: "", chapter: "学而", createdAt: 5 }] },
      drafts: [{ id: "d", bookId: "a", title: "x", platform: "xiaohongshu", status: "posted", updatedAt: 6 }],
      metrics: [],
    });
    const exportBook = vi.fn();
    render(<ContentAssetStats load={() => data} onExportBook={exportBook} />);
    await act(async () => undefined);
    expect(screen.getByTestId("assets-line").textContent).toBe("1/2 本书已变成内容（转化率 50%），共 1 条划线、0 条笔记");
    fireEvent.click(screen.getByText("去导出"));
    expect(exportBook).toHaveBeenCalledWith("a");
    expect(document.querySelector(".as-detail")).toBeNull();
    fireEvent.click(screen.getByText("论语"));
    expect(document.querySelector(".as-detail blockquote")!.textContent).toBe("学而时习之，不亦说乎 —— 学而");
    fireEvent.click(screen.getByText("空书"));
    expect(document.querySelectorAll(".as-detail")).toHaveLength(1);
    expect(screen.getByText("这本书还没有划线。读过就划两处，以后做内容时不用重新翻。")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "有草稿" }));
    expect(screen.getByText("这个筛选下没有书。换个筛选看看。")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "已发布" }));
    expect(screen.getAllByTestId("asset-row")).toHaveLength(1);
  });

  it("shows the loader's failure with an all-zero summary", async () => {
    render(<ContentAssetStats load={() => Promise.reject(new Error("磁盘已满"))} />);
    await act(async () => undefined);
    expect(screen.getByRole("alert").textContent).toBe("资产统计读取失败：磁盘已满");
    expect(screen.getByText("书架还是空的，先导入一本书再开始划线")).toBeTruthy();
    expect(screen.getByText("还没有可统计的书。导入一本书并划几处重点，这里会显示每本书的内容产出情况。")).toBeTruthy();
  });
});
