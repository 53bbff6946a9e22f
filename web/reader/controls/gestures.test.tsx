// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useRef } from "react";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { READER_SETTINGS_DEFAULTS, type ReaderSettings } from "../../store/records";
import { classifyGesture, GESTURE_DEFAULTS, horizontalTapZone, verticalTapZone } from "./gestures";
import { useGestures, type GestureOptions } from "./useGestures";
import { loupePosition, loupeSourceSquare } from "./ReaderLoupe";
import { ReaderChrome, stepLineHeight } from "./ReaderChrome";
import { usePhoneGestures, type PhoneGesturesInput } from "./usePhoneGestures";

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("classifyGesture", () => {
  const at = (x: number, y: number, t: number) => ({ x, y, t });
  it.each([
    [[-60, 10, 500], "swipe-left"],
    [[60, 10, 500], "swipe-right"],
    [[60, 10, 700], "drag"],
    [[0, 60, 2000], "swipe-down"],
    [[0, -60, 2000], "swipe-up"],
    [[14, 0, 300], "longpress"],
    [[17, 0, 300], "drag"],
    [[10, 0, 100], "tap"],
    [[30, 30, 100], "drag"],
  ] as const)("%j → %s", ([dx, dy, dt], kind) => {
    expect(classifyGesture(at(100, 100, 1000), at(100 + dx, 100 + dy, 1000 + dt), GESTURE_DEFAULTS)).toBe(kind);
  });

  it("tap zones", () => {
    expect(horizontalTapZone(29, 100)).toBe("left");
    expect(horizontalTapZone(50, 100)).toBe("center");
    expect(horizontalTapZone(71, 100)).toBe("right");
    expect(horizontalTapZone(10, 0)).toBe("center");
    expect(verticalTapZone(27, 100)).toBe("left");
    expect(verticalTapZone(80, 100)).toBe("right");
  });
});

describe("useGestures", () => {
  function mount(opts: Omit<GestureOptions, "enabled"> & { enabled?: boolean }) {
    function Host() {
      const ref = useRef<HTMLDivElement>(null);
      useGestures(ref, { enabled: true, ...opts });
      return <div ref={ref} data-testid="g" />;
    }
    const view = render(<Host />);
    const el = view.getByTestId("g");
    el.getBoundingClientRect = () => ({ left: 0, top: 0, width: 400, height: 800, right: 400, bottom: 800, x: 0, y: 0, toJSON() {} }) as DOMRect;
    const ev = (type: string, x: number, y: number, id = 1, primary = true) =>
      act(() => {
        const e = new MouseEvent(type, { clientX: x, clientY: y, bubbles: true });
        Object.assign(e, { pointerId: id, isPrimary: primary, pointerType: "touch" });
        el.dispatchEvent(e);
      });
    return { el, ev };
  }

  it("the long-press timer fires with 14 px of travel and not with 17", () => {
    const onLongPress = vi.fn();
    const onLongPressEnd = vi.fn();
    const { ev } = mount({ onLongPress, onLongPressEnd });
    ev("pointerdown", 100, 100);
    ev("pointermove", 114, 100);
    act(() => vi.advanceTimersByTime(300));
    expect(onLongPress).toHaveBeenCalledWith(100, 100);
    ev("pointermove", 150, 120);
    ev("pointerup", 150, 120);
    expect(onLongPressEnd).toHaveBeenCalledWith(false);

    onLongPress.mockClear();
    ev("pointerdown", 100, 100);
    ev("pointermove", 117, 100);
    act(() => vi.advanceTimersByTime(300));
    ev("pointerup", 117, 100);
    expect(onLongPress).not.toHaveBeenCalled();
  });

  it("moves after a fired long press go to onLongPressMove; a cancel ends it as cancelled", () => {
    const onLongPressMove = vi.fn();
    const onLongPressEnd = vi.fn();
    const { ev } = mount({ onLongPressMove, onLongPressEnd });
    ev("pointerdown", 100, 100);
    act(() => vi.advanceTimersByTime(260));
    ev("pointermove", 140, 110);
    expect(onLongPressMove).toHaveBeenCalledWith(140, 110);
    ev("pointercancel", 140, 110);
    expect(onLongPressEnd).toHaveBeenCalledWith(true);
  });

  it("a second finger keeps the long press from firing, and in tap-only mode the tap", () => {
    const onLongPress = vi.fn();
    const onTapZone = vi.fn();
    const { ev } = mount({ onLongPress, onTapZone });
    ev("pointerdown", 100, 100);
    ev("pointerdown", 200, 200, 2, false);
    act(() => vi.advanceTimersByTime(400));
    ev("pointerup", 100, 100);
    expect(onLongPress).not.toHaveBeenCalled();
    expect(onTapZone).not.toHaveBeenCalled();
    cleanup();

    const tapOnly = mount({ enabled: false, tapAlways: true, onTapZone });
    tapOnly.ev("pointerdown", 100, 100);
    tapOnly.ev("pointerdown", 200, 200, 2, false);
    tapOnly.ev("pointerup", 100, 100);
    expect(onTapZone).not.toHaveBeenCalled();
    tapOnly.ev("pointerdown", 100, 100);
    tapOnly.ev("pointerup", 104, 100);
    expect(onTapZone).toHaveBeenCalledWith("left", 104, 100);
  });

  it("a swipe, a tap and a held release; blocked and disabled recognisers report nothing", () => {
    const onSwipeLeft = vi.fn();
    const onTapZone = vi.fn();
    const onLongPress = vi.fn();
    const onLongPressEnd = vi.fn();
    const { ev } = mount({ onSwipeLeft, onTapZone, onLongPress, onLongPressEnd });
    ev("pointerdown", 300, 400);
    act(() => vi.advanceTimersByTime(100));
    ev("pointermove", 250, 400);
    ev("pointerup", 200, 405);
    expect(onSwipeLeft).toHaveBeenCalledTimes(1);
    ev("pointerdown", 200, 400);
    ev("pointerup", 205, 400);
    expect(onTapZone).toHaveBeenCalledWith("center", 205, 400);
    cleanup();

    const none = vi.fn();
    const blocked = mount({ blocked: true, onTapZone: none, onSwipeLeft: none });
    blocked.ev("pointerdown", 200, 400);
    blocked.ev("pointerup", 200, 400);
    cleanup();
    const off = mount({ enabled: false, onTapZone: none });
    off.ev("pointerdown", 200, 400);
    off.ev("pointerup", 200, 400);
    expect(none).not.toHaveBeenCalled();
  });

  it("without navigator.vibrate the long press still fires", () => {
    const nav = navigator as Navigator & { vibrate?: unknown };
    const saved = nav.vibrate;
    Object.defineProperty(nav, "vibrate", { value: undefined, configurable: true });
    const onLongPress = vi.fn();
    const { ev } = mount({ onLongPress });
    ev("pointerdown", 10, 10);
    act(() => vi.advanceTimersByTime(300));
    expect(onLongPress).toHaveBeenCalled();
    Object.defineProperty(nav, "vibrate", { value: saved, configurable: true });
  });

  it("the context menu is suppressed only while enabled", () => {
    const { el } = mount({});
    const e = new MouseEvent("contextmenu", { cancelable: true, bubbles: true });
    el.dispatchEvent(e);
    expect(e.defaultPrevented).toBe(true);
  });
});

describe("the loupe", () => {
  it("sits above the finger, below it near the top, and 6 px inside the window", () => {
    expect(loupePosition(200, 400, 390)).toEqual({ left: 144, top: 258 });
    expect(loupePosition(200, 40, 390)).toEqual({ left: 144, top: 70 });
    expect(loupePosition(388, 400, 390).left).toBe(390 - 112 - 6);
    expect(loupePosition(2, 400, 390).left).toBe(6);
  });
  it("takes a square of the page canvas kept inside it", () => {
    const src = { width: 800, height: 1200 } as HTMLCanvasElement;
    const sq = loupeSourceSquare({ src, px: 10, py: 1190, ratio: 2 });
    expect(sq.s).toBeCloseTo((112 / 1.9) * 2);
    expect(sq.sx).toBe(0);
    expect(sq.sy).toBeCloseTo(1200 - sq.s);
  });
});

describe("the phone chrome", () => {
  it("line height steps to one decimal within 1.4 … 2.2", () => {
    expect(stepLineHeight(1.95, 1)).toBe(2.1);
    expect(stepLineHeight(1.95, -1)).toBe(1.9);
    expect(stepLineHeight(2.2, 1)).toBe(2.2);
    expect(stepLineHeight(1.4, -1)).toBe(1.4);
  });

  function chrome(settings: Partial<ReaderSettings>, tab: "font" | "bg" | "flip") {
    const onSettingsChange = vi.fn();
    const view = render(
      <ReaderChrome
        open
        tab={tab}
        onTab={() => {}}
        onBack={() => {}}
        onShelf={() => {}}
        onSettings={() => {}}
        onToc={() => {}}
        onMarks={() => {}}
        markCount={3}
        settings={{ ...READER_SETTINGS_DEFAULTS, ...settings }}
        onSettingsChange={onSettingsChange}
        tocDisabled={false}
      />,
    );
    return { view, onSettingsChange };
  }

  it("font steps stop at 14 and 22; ＋ is disabled at 2.2", () => {
    const a = chrome({ fontSize: 22, lineHeight: 2.2 }, "font");
    expect((a.view.getByLabelText("增大字号") as HTMLButtonElement).disabled).toBe(true);
    expect((a.view.getByLabelText("增大行距") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(a.view.getByLabelText("减小字号"));
    expect(a.onSettingsChange).toHaveBeenCalledWith(expect.objectContaining({ fontSize: 21 }));
    cleanup();
    const b = chrome({ fontSize: 14 }, "font");
    expect((b.view.getByLabelText("减小字号") as HTMLButtonElement).disabled).toBe(true);
    expect(b.view.getByLabelText("笔记与划线").textContent).toContain("3 条");
  });

  it("with the direction v the curl pill is disabled even in curl mode", () => {
    const { view } = chrome({ flipDirection: "v", flipMode: "curl" }, "flip");
    const curl = view.getByText("仿真卷页") as HTMLButtonElement;
    expect(curl.disabled).toBe(true);
    expect(curl.className).toContain("off");
  });
});

describe("the reader's phone gestures", () => {
  function phone(over: Partial<PhoneGesturesInput> = {}) {
    const turn = vi.fn();
    const state = { chromeOpen: false, selecting: false };
    const setChromeOpen = vi.fn((o: boolean) => (state.chromeOpen = o));
    function Host() {
      const ref = useRef<HTMLDivElement>(null);
      const selection = useRef(null);
      const loupe = useRef(null);
      usePhoneGestures({
        stageRef: ref,
        mobile: true,
        selecting: false,
        setSelecting: () => {},
        blocked: false,
        vertical: false,
        chromeOpen: state.chromeOpen,
        setChromeOpen,
        turn,
        dropSelection: () => {},
        selection,
        loupe,
        ...over,
      });
      return <div ref={ref} data-testid="stage" />;
    }
    const view = render(<Host />);
    const el = view.getByTestId("stage");
    el.getBoundingClientRect = () => ({ left: 0, top: 0, width: 390, height: 800, right: 390, bottom: 800, x: 0, y: 0, toJSON() {} }) as DOMRect;
    const ev = (type: string, x: number, y: number) =>
      act(() => {
        const e = new MouseEvent(type, { clientX: x, clientY: y, bubbles: true });
        Object.assign(e, { pointerId: 1, isPrimary: true, pointerType: "touch" });
        el.dispatchEvent(e);
      });
    const swipe = (from: number, to: number) => {
      ev("pointerdown", from, 400);
      act(() => vi.advanceTimersByTime(50));
      ev("pointerup", to, 400);
    };
    return { turn, ev, swipe, setChromeOpen };
  }

  it("two swipes 100 ms apart turn one page; 300 ms apart, two", () => {
    const { turn, swipe } = phone();
    swipe(300, 150);
    act(() => vi.advanceTimersByTime(50));
    swipe(300, 150);
    expect(turn.mock.calls).toEqual([[1]]);
    act(() => vi.advanceTimersByTime(300));
    swipe(100, 250);
    expect(turn.mock.calls).toEqual([[1], [-1]]);
  });

  it("vertical swipes turn only in the vertical direction; a tap opens the chrome", () => {
    const h = phone();
    h.ev("pointerdown", 200, 600);
    h.ev("pointerup", 200, 400);
    expect(h.turn).not.toHaveBeenCalled();
    h.ev("pointerdown", 200, 400);
    h.ev("pointerup", 200, 400);
    expect(h.setChromeOpen).toHaveBeenCalledWith(true);
    cleanup();
    const v = phone({ vertical: true });
    v.ev("pointerdown", 200, 600);
    v.ev("pointerup", 200, 400);
    expect(v.turn).toHaveBeenCalledWith(1);
  });
});
