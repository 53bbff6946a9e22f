// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DOCK_PANES, pane, type PaneContext } from "./panes";
import { useDockStatus } from "./progress";
import { StudyDock, type StudyDockProps } from "./StudyDock";
import type { DockTabKey } from "./tabs";

// stand-in panels: they count their mounts and hand out their reporter
const mounts: Record<string, number> = {};
const reporters: Record<string, (text: string, pct: number) => void> = {};
function Probe(p: { k: string; seed?: string }) {
  const report = useDockStatus();
  reporters[p.k] = report;
  useEffect(() => {
    mounts[p.k] = (mounts[p.k] ?? 0) + 1;
  }, [p.k]);
  return <div data-testid={"probe-" + p.k}>{p.k + (p.seed ? " seed:" + p.seed : "")}</div>;
}
const saved = { ...DOCK_PANES };
beforeEach(() => {
  for (const k of Object.keys(mounts)) delete mounts[k];
  DOCK_PANES.qa = pane(Probe, (c: PaneContext) => ({ k: "qa", seed: c.seed }));
  DOCK_PANES.analysis = pane(Probe, () => ({ k: "analysis" }));
  DOCK_PANES.mind = pane(Probe, () => ({ k: "mind" }));
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  for (const k of Object.keys(DOCK_PANES) as DockTabKey[]) delete DOCK_PANES[k];
  Object.assign(DOCK_PANES, saved);
});

const FULL = { text: "正文", truncated: false, chapters: [] };

/** The dock with a host that applies tab switches. */
function mount(over: Partial<StudyDockProps> = {}) {
  const onTab = vi.fn();
  const base: StudyDockProps = { tab: null, onTab, title: "原则", full: FULL, bookId: "b1", onJump: () => {}, onClose: () => {}, modelReady: true, ...over };
  const view = render(<StudyDock {...base} />);
  const show = (tab: DockTabKey | null, more: Partial<StudyDockProps> = {}) => view.rerender(<StudyDock {...base} tab={tab} {...more} />);
  return { onTab, show, view };
}
const capsule = () => document.querySelector(".ai-capsule-text")!.textContent;
const nextPaint = () => act(() => new Promise<void>((ok) => requestAnimationFrame(() => setTimeout(ok, 5))));

describe("study dock", () => {
  it("defers a tab switch past the click's paint; visited panes stay mounted, only the current one shown", async () => {
    const { onTab, show } = mount();
    fireEvent.click(screen.getByTitle("全屏展开"));
    fireEvent.click(screen.getByRole("tab", { name: "问书" }));
    expect(capsule()).toBe("问书 正在生成中... 进度 1%");
    expect(onTab).not.toHaveBeenCalled();
    await waitFor(() => expect(onTab).toHaveBeenCalledWith("qa"));
    show("qa");
    expect(screen.getByTestId("probe-qa")).toBeTruthy();

    act(() => reporters.qa("正在检索原文", 40));
    await nextPaint();
    expect(capsule()).toBe("问书 正在生成中... 进度 40%");

    fireEvent.click(screen.getByRole("tab", { name: "深度分析" }));
    await waitFor(() => expect(onTab).toHaveBeenLastCalledWith("analysis"));
    show("analysis");
    // the question pane is kept, hidden; switching back shows its own run again
    expect(screen.getByTestId("probe-qa").closest("section")!.hidden).toBe(true);
    expect(screen.getByTestId("probe-qa").closest("section")!.getAttribute("aria-hidden")).toBe("true");
    fireEvent.click(screen.getByRole("tab", { name: "问书" }));
    await waitFor(() => expect(onTab).toHaveBeenLastCalledWith("qa"));
    show("qa");
    expect(capsule()).toBe("问书 正在生成中... 进度 40%");
    expect(mounts).toEqual({ qa: 1, analysis: 1 });
    expect(screen.getByTestId("probe-analysis").closest("section")!.hidden).toBe(true);
  });

  it("opened minimised on a tab shows the busy marquee until the pane reports; a failure reads 没跑通 with an error toast", async () => {
    const collapsed = vi.fn();
    mount({ tab: "mind", startMin: true, onCollapsed: collapsed });
    expect(collapsed).toHaveBeenLastCalledWith(true);
    expect(screen.getByTestId("ai-marquee").textContent).toBe("思维导图 正在生成 1%");
    act(() => reporters.mind("生成失败：模型超时", 30));
    await nextPaint();
    expect(screen.getByTestId("ai-marquee").textContent).toBe("思维导图 没跑通 · 点击查看");
    expect(screen.getByRole("alert").textContent).toBe("生成失败：模型超时");
    fireEvent.click(screen.getByTestId("ai-marquee"));
    expect(collapsed).toHaveBeenLastCalledWith(false);
    expect(screen.queryByTestId("ai-marquee")).toBeNull();
  });

  it("a report at 100 % marks the current tab done; only the newest report of a frame is applied", async () => {
    const { show } = mount({ tab: "analysis" });
    fireEvent.click(screen.getByTitle("全屏展开"));
    show("analysis");
    act(() => {
      reporters.analysis("第一段", 10);
      reporters.analysis("第二段", 20);
    });
    await nextPaint();
    expect(capsule()).toBe("深度分析 正在生成中... 进度 20%");
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("20");
    act(() => reporters.analysis("分析完成", 100));
    await nextPaint();
    expect(screen.getByRole("tab", { name: "深度分析" }).querySelector("svg")).toBeTruthy();
    // within five seconds of the model becoming ready the capsule flashes 已就绪
    expect(capsule()).toBe("已就绪");
  });

  it.each([
    ["qa", "问书对话暂不支持导出", "err"],
    ["mind", "还没有思维导图结果：先生成一次，再点下载", "err"],
  ] as const)("download on %s says %s", async (tab, text, kind) => {
    mount({ tab });
    fireEvent.click(screen.getByTitle("下载文档（Markdown）"));
    await waitFor(() => expect(document.querySelector(".ai-toast")?.textContent).toBe(text));
    expect(document.querySelector(".ai-toast")!.classList.contains(kind)).toBe(true);
  });

  it("hands the seed only to the tab it was opened with", () => {
    const { show } = mount({ tab: "qa", seed: "何为原则" });
    expect(screen.getByTestId("probe-qa").textContent).toBe("qa seed:何为原则");
    show("mind", { seed: "何为原则" });
    expect(screen.getByTestId("probe-mind").textContent).toBe("mind");
  });

  it.each([
    [null, true, "light"],
    [null, false, "dark"],
    ["dark", true, "dark"],
  ])("stored theme %s, system light %s: opens %s; the switch is stored", (stored, systemLight, want) => {
    if (stored) localStorage.setItem("qm.ai.theme", stored);
    vi.stubGlobal("matchMedia", (q: string) => ({ matches: systemLight && q.includes("light") }));
    mount();
    const root = screen.getByTestId("study-dock");
    expect(root.classList.contains("light")).toBe(want === "light");
    fireEvent.click(screen.getByTitle(want === "light" ? "切换为深色模式" : "切换为浅色模式"));
    expect(localStorage.getItem("qm.ai.theme")).toBe(want === "light" ? "dark" : "light");
    vi.unstubAllGlobals();
  });

  it("shows the text notes instead of the panes while the text loads or when there is none", () => {
    const { show } = mount({ tab: "qa", fullLoading: true });
    expect(screen.getByText("正在提取正文，稍候即可开始…")).toBeTruthy();
    show("qa", { fullLoading: false, fullFailed: true });
    expect(screen.getByText("没能提取到这本书的正文（可能是扫描版 PDF，没有文字层），无法做深度拆解。")).toBeTruthy();
  });
});

describe("study dock's creator tab", () => {
  it("拆解图书 opens the full view on the creator tab's studio; the sub-tabs choose the work view the studio is handed", async () => {
    DOCK_PANES.creator = pane(Probe, (c: PaneContext) => ({ k: "creator", seed: c.fullView ? c.creatorView : "side" }));
    const { onTab, show } = mount({ tab: "qa" });
    fireEvent.click(screen.getByText("拆解图书"));
    await waitFor(() => expect(onTab).toHaveBeenCalledWith("creator"));
    show("creator");
    expect(document.querySelector(".ai-full")).toBeTruthy();
    expect(screen.getByTestId("probe-creator").textContent).toBe("creator seed:studio");
    expect(document.querySelector(".ai-head h2")!.textContent).toBe("创作工作台");
    fireEvent.click(screen.getByRole("button", { name: "发布日历" }));
    expect(screen.getByTestId("probe-creator").textContent).toBe("creator seed:calendar");
    expect(document.querySelector(".ai-head h2")!.textContent).toBe("发布日历");
    expect(screen.getByRole("button", { name: "发布日历" }).getAttribute("aria-pressed")).toBe("true");
    // from another tab a sub-tab switches back to the creator tab
    fireEvent.click(screen.getByRole("tab", { name: "问书" }));
    await waitFor(() => expect(onTab).toHaveBeenLastCalledWith("qa"));
    show("qa");
    fireEvent.click(screen.getByRole("button", { name: "资产库" }));
    await waitFor(() => expect(onTab).toHaveBeenLastCalledWith("creator"));
    show("creator");
    expect(screen.getByTestId("probe-creator").textContent).toBe("creator seed:assets");
  });
});
