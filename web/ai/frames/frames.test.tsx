// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AiProgressBar } from "./AiProgressBar";
import { brandLine, downloadPageUrl } from "./brand";
import { DockFrame, EmptyNote, StudyViewFrame } from "./frames";
import { progressPercent, remainingSeconds } from "./progress";
import { useAiProgress } from "./useAiProgress";
import { BRAND } from "../../notes/structured";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("progress arithmetic", () => {
  it.each([
    // done, total, elapsed ms, percent, seconds left
    [0, 0, 5_000, 8, 0],
    [3, 0, 5_000, 8, 0],
    [0, 10, 5_000, 6, 0],
    [1, 10, 20_000, 15, 180],
    [5, 10, 1_000, 51, 3],
    [9, 10, 90_000, 87, 10],
    [10, 10, 60_000, 96, 0],
    [12, 10, 60_000, 97, 0],
  ])("%i of %i after %i ms: %i %% and %i s left", (done, total, elapsed, percent, seconds) => {
    expect(progressPercent(done, total)).toBe(percent);
    expect(remainingSeconds(done, total, 1_000_000, 1_000_000 + elapsed)).toBe(seconds);
  });
});

describe("AiProgressBar", () => {
  it("shows 8 % and neither count nor estimate while the total is unknown", () => {
    const { container } = render(<AiProgressBar done={0} total={0} startedAt={Date.now()} />);
    expect(container.querySelector<HTMLElement>(".ai-prog-fill")!.style.width).toBe("8%");
    expect(container.querySelector(".ai-prog-meta")!.textContent).toBe("8%正在通读全书…");
    expect(container.querySelector(".ai-prog-step")).toBeNull();
  });

  it("counts the parts and the seconds left, and re-renders each second", () => {
    vi.useFakeTimers();
    vi.setSystemTime(100_000);
    const { container } = render(<AiProgressBar label="第 2 段" note="可以先做别的事" done={1} total={10} startedAt={80_000} />);
    const meta = () => container.querySelector(".ai-prog-meta")!.textContent;
    expect(container.querySelector<HTMLElement>(".ai-prog-fill")!.style.width).toBe("15%");
    expect(meta()).toBe("15%正在通读全书…已解析 1 / 10 段预计剩余 180 秒");
    expect(container.querySelector(".ai-prog-step")!.textContent).toBe("第 2 段");
    expect(container.querySelector(".ai-prog-note")!.textContent).toBe("可以先做别的事");
    act(() => vi.advanceTimersByTime(2_000));
    expect(meta()).toContain("预计剩余 198 秒");
  });

  it("never shows 100 % and no estimate when all is done", () => {
    const { container } = render(<AiProgressBar done={10} total={10} startedAt={Date.now() - 60_000} />);
    expect(container.querySelector(".ai-prog-meta")!.textContent).toBe("96%正在通读全书…已解析 10 / 10 段");
  });
});

describe("useAiProgress", () => {
  it("starts its clock at mount, stores reports and resets counts and clock", () => {
    vi.useFakeTimers();
    vi.setSystemTime(5_000);
    const { result } = renderHook(() => useAiProgress());
    expect(result.current).toMatchObject({ done: 0, total: 0, label: "", startedAt: 5_000 });
    act(() => result.current.report("读第 3 段", 3, 12));
    expect(result.current).toMatchObject({ done: 3, total: 12, label: "读第 3 段", startedAt: 5_000 });
    vi.setSystemTime(9_000);
    act(() => result.current.reset());
    expect(result.current).toMatchObject({ done: 0, total: 0, startedAt: 9_000 });
  });
});

describe("frames", () => {
  it("a dock frame draws only banner and content", () => {
    const { container } = render(
      <DockFrame banner={<div>横幅</div>} title="不画" tabs={[{ key: "a", label: "不画" }]}>
        <p>正文</p>
      </DockFrame>,
    );
    expect(container.innerHTML).toBe('<div class="st-embed"><div>横幅</div><p>正文</p></div>');
  });

  it("an embedded view frame is a dock frame and ignores Escape", () => {
    const onClose = vi.fn();
    const { container } = render(
      <StudyViewFrame embed title="复习卡片" banner="b" onClose={onClose}>
        c
      </StudyViewFrame>,
    );
    expect(container.querySelector(".st-embed")!.textContent).toBe("bc");
    expect(container.querySelector(".st-head")).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
  });

  it("a standalone view frame has head, tabs and the given lines; Escape and × close it", () => {
    const onClose = vi.fn();
    const onTab = vi.fn();
    const { container } = render(
      <StudyViewFrame
        title="学习报告"
        icon="📊"
        stats="共 3 本"
        actions={<button type="button">导出</button>}
        tabs={[
          { key: "week", label: "本周" },
          { key: "month", label: "本月" },
        ]}
        active="month"
        onTab={onTab}
        busy="正在统计…"
        onClose={onClose}
      >
        正文
      </StudyViewFrame>,
    );
    expect(container.querySelector(".st-view .st-head .st-title h2 .st-icon")!.textContent).toBe("📊");
    expect(container.querySelector(".st-stats")!.textContent).toBe("共 3 本");
    expect([...container.querySelectorAll(".st-tabs .seg-btn")].map((b) => b.className)).toEqual(["seg-btn", "seg-btn on"]);
    expect(container.querySelector(".st-busy")!.textContent).toBe("正在统计…");
    expect(container.querySelector(".st-note")).toBeNull();
    expect(container.querySelector(".st-toast")).toBeNull();
    fireEvent.click(screen.getByText("本周"));
    expect(onTab).toHaveBeenCalledWith("week");
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByText("×"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("an empty note is a st-empty paragraph", () => {
    const { container } = render(<EmptyNote>还没有卡片</EmptyNote>);
    expect(container.innerHTML).toBe('<p class="st-empty">还没有卡片</p>');
  });
});

describe("brand", () => {
  it("reads the one brand record exported pictures carry", () => {
    expect(brandLine()).toBe(`Quillmar | ${BRAND.slogan}`);
    expect(downloadPageUrl()).toBe(BRAND.download);
  });
});
