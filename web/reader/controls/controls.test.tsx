// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { act, cleanup, fireEvent, render, renderHook } from "@testing-library/react";
import { READER_SETTINGS_DEFAULTS, type ReaderSettings } from "../../store/records";
import { useFocusMode } from "./useFocusMode";
import { SLIDER_COMMIT_MS, usePendingSettings } from "./usePendingSettings";
import { drawerSections } from "./settingsOptions";
import { SettingsDrawer } from "./SettingsDrawer";
import { useReaderLayers } from "./useReaderLayers";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const base = (): ReaderSettings => ({ ...READER_SETTINGS_DEFAULTS });

describe("focus mode's peek", () => {
  it("resting at the top shows the bar after 1.5 s; 50 px does not stop it; 100 px cancels or hides", () => {
    const { result } = renderHook(() => useFocusMode(() => {}));
    act(() => result.current.toggle());
    expect(result.current.on).toBe(true);
    act(() => result.current.pointerAt(5));
    act(() => vi.advanceTimersByTime(1000));
    act(() => result.current.pointerAt(50));
    act(() => vi.advanceTimersByTime(500));
    expect(result.current.peek).toBe(true);
    act(() => result.current.pointerAt(100));
    expect(result.current.peek).toBe(false);

    act(() => result.current.pointerAt(5));
    act(() => vi.advanceTimersByTime(1000));
    act(() => result.current.pointerAt(100));
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current.peek).toBe(false);
  });

  it("does nothing while off; leaving ends the peek", () => {
    const { result } = renderHook(() => useFocusMode(() => {}));
    act(() => result.current.pointerAt(2));
    act(() => vi.advanceTimersByTime(2000));
    expect(result.current.peek).toBe(false);
    act(() => result.current.toggle());
    act(() => result.current.pointerAt(2));
    act(() => vi.advanceTimersByTime(1500));
    expect(result.current.peek).toBe(true);
    act(() => result.current.leave());
    expect(result.current).toMatchObject({ on: false, peek: false });
  });
});

describe("reader layers", () => {
  it("entering focus mode closes panels, drawers and the contents", () => {
    const closeToc = vi.fn();
    const { result } = renderHook(() => useReaderLayers(closeToc));
    act(() => result.current.togglePanel("marks"));
    act(() => result.current.toggleAccount());
    act(() => result.current.focus.toggle());
    expect(result.current).toMatchObject({ panel: null, settingsOpen: false, accountOpen: false });
    expect(closeToc).toHaveBeenCalledTimes(1);
  });

  it("panels close the settings drawer; the two drawers exclude each other", () => {
    const { result } = renderHook(() => useReaderLayers(() => {}));
    act(() => result.current.toggleSettings());
    act(() => result.current.togglePanel("search"));
    expect(result.current).toMatchObject({ panel: "search", settingsOpen: false });
    act(() => result.current.toggleSettings());
    act(() => result.current.toggleAccount());
    expect(result.current).toMatchObject({ settingsOpen: false, accountOpen: true });
  });

  it("Escape closes focus mode first, then the settings drawer, then the marks panel", () => {
    const { result } = renderHook(() => useReaderLayers(() => {}));
    act(() => result.current.focus.toggle());
    act(() => result.current.togglePanel("marks"));
    act(() => result.current.toggleSettings());
    const esc = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", cancelable: true })));
    esc();
    expect(result.current).toMatchObject({ panel: "marks", settingsOpen: true });
    expect(result.current.focus.on).toBe(false);
    esc();
    expect(result.current).toMatchObject({ panel: "marks", settingsOpen: false });
    esc();
    expect(result.current.panel).toBe(null);
  });
});

describe("pending slider values", () => {
  function harness() {
    const sent: ReaderSettings[] = [];
    const hook = renderHook(() => {
      const [s, set] = useState(base);
      return usePendingSettings(s, (n) => {
        sent.push(n);
        set(n);
      });
    });
    return { sent, hook };
  }

  it("ten moves commit once, 280 ms after the last, and the shown value follows at once", () => {
    const { sent, hook } = harness();
    for (let v = 17.5; v <= 22; v += 0.5) {
      act(() => hook.result.current.move({ fontSize: Math.round(v) }));
      act(() => vi.advanceTimersByTime(50));
    }
    expect(hook.result.current.shown.fontSize).toBe(22);
    expect(sent).toHaveLength(0);
    act(() => vi.advanceTimersByTime(SLIDER_COMMIT_MS - 50 - 1));
    expect(sent).toHaveLength(0);
    act(() => vi.advanceTimersByTime(1));
    expect(sent).toHaveLength(1);
    expect(sent[0].fontSize).toBe(22);
  });

  it("a choice made while a slider is pending survives the slider's commit", () => {
    const { sent, hook } = harness();
    act(() => hook.result.current.move({ margin: 100 }));
    act(() => hook.result.current.commit({ readerTheme: "midnight" }));
    act(() => vi.advanceTimersByTime(SLIDER_COMMIT_MS));
    expect(sent.map((s) => [s.readerTheme, s.margin])).toEqual([
      ["midnight", 64],
      ["midnight", 100],
    ]);
  });

  it("unmounting commits what is pending at once", () => {
    const { sent, hook } = harness();
    act(() => hook.result.current.move({ lineHeight: 2.2 }));
    hook.unmount();
    expect(sent).toHaveLength(1);
    expect(sent[0].lineHeight).toBe(2.2);
  });
});

describe("the settings drawer", () => {
  it.each([
    // format, page settings, text mode → comic, PDF pages, text, encoding
    ["cbz", "comic", false, [true, false, false, false]],
    ["pdf", "pdf", false, [false, true, false, false]],
    ["pdf", "pdf", true, [false, false, true, false]],
    ["txt", undefined, false, [false, false, true, true]],
    ["md", undefined, false, [false, false, true, true]],
    ["epub", undefined, false, [false, false, true, false]],
  ] as const)("%s (%s, text mode %s) sections", (format, ps, text, want) => {
    const s = drawerSections(format, ps, text);
    expect([s.comic, s.pdfPages, s.text, s.encoding]).toEqual(want);
  });

  function mount(settings: ReaderSettings, format: string, ps?: "pdf" | "comic", textMode = false) {
    const onSettings = vi.fn();
    const onEncoding = vi.fn();
    const view = render(
      <SettingsDrawer
        settings={settings}
        onSettings={onSettings}
        sections={drawerSections(format, ps, textMode)}
        narrowHint={true}
        encoding="auto"
        onEncoding={onEncoding}
        onClose={() => {}}
      />,
    );
    return { view, onSettings, onEncoding };
  }
  const labels = (c: HTMLElement) => [...c.querySelectorAll(".af-label")].map((e) => e.textContent);

  it("a PDF in text mode shows the type sliders, font pills and 单双页, not PDF 模式", () => {
    const { view } = mount(base(), "pdf", "pdf", true);
    const l = labels(view.container);
    expect(l).toContain("单双页");
    expect(l).toContain("字号 17px");
    expect(l).toContain("字体");
    expect(l).not.toContain("PDF 模式");
    expect(view.container.textContent).toContain("屏幕偏窄，双页会回落单页。");
  });

  it("a comic shows its mode, direction and hint but no font controls", () => {
    const { view } = mount(base(), "cbz", "comic");
    const l = labels(view.container);
    expect(l).toEqual(expect.arrayContaining(["漫画模式", "阅读方向"]));
    expect(l).not.toContain("字体");
    expect(view.container.textContent).toContain("漫画是图片版式");
  });

  it("自适应 in custom fit sets the page fit and keeps the scale", () => {
    const { view, onSettings } = mount({ ...base(), fitMode: "custom", customScale: 1.7 }, "epub");
    expect(labels(view.container)).toContain("缩放 170%");
    fireEvent.click(view.getByText("自适应"));
    expect(onSettings).toHaveBeenCalledWith(expect.objectContaining({ fitMode: "page", customScale: 1.7 }));
  });

  it("the font slider's label follows at once and commits after 280 ms", () => {
    const { view, onSettings } = mount(base(), "txt");
    fireEvent.change(view.getByLabelText("字号"), { target: { value: "20" } });
    expect(labels(view.container)).toContain("字号 20px");
    expect(onSettings).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(SLIDER_COMMIT_MS));
    expect(onSettings).toHaveBeenCalledTimes(1);
    expect(onSettings.mock.calls[0][0].fontSize).toBe(20);
  });

  it("a TXT book offers the encodings; a choice goes to onEncoding", () => {
    const { view, onEncoding } = mount(base(), "txt");
    fireEvent.click(view.getByText("Big5"));
    expect(onEncoding).toHaveBeenCalledWith("big5");
  });
});
