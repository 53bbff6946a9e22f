// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { TopBar, type TopBarProps } from "./TopBar";
import { MobileTabBar } from "./MobileTabBar";
import { InstallGuide } from "./InstallGuide";
import { DeconstructView } from "./DeconstructView";
import type { BookMeta } from "../../store/records";

const shelfBook = (id: string, title: string, lastReadAt: number | null): BookMeta => ({
  id, title, author: "", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt, sourceRef: id,
});

function stubMedia(matches: (q: string) => boolean) {
  vi.stubGlobal("matchMedia", (q: string) => ({ matches: matches(q), media: q, addEventListener() {}, removeEventListener() {} }));
}

function topBar(over: Partial<TopBarProps> = {}) {
  const props: TopBarProps = {
    active: "shelf",
    onChange: vi.fn(),
    q: "",
    onQ: vi.fn(),
    onImport: vi.fn(),
    onAccount: vi.fn(),
    onSettings: vi.fn(),
    searchPlaceholder: "搜索书名…",
    onQSubmit: vi.fn(),
    actions: { stats: vi.fn(), exportAll: vi.fn(), report: vi.fn(), cross: vi.fn() },
    netCover: { on: false, toggle: vi.fn() },
    importing: false,
    onCreatorTools: vi.fn(),
    version: "0.2.64",
    onCheckUpdate: vi.fn(),
    onInstallUpdate: vi.fn(),
    ...over,
  };
  render(<TopBar {...props} />);
  return props;
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  localStorage.clear();
});

describe("TopBar", () => {
  it("marks the shelf pill current on the statistics view", () => {
    topBar({ active: "stats", searchPlaceholder: undefined });
    expect(screen.getByText("书架").getAttribute("aria-current")).toBe("page");
    expect(screen.getByText("书架").className).toBe("nav-pill on");
    expect(screen.queryByTestId("nav-search")).toBeNull();
  });

  it("closes the toolbox before running an action; the net-cover item keeps it open", () => {
    const props = topBar();
    fireEvent.click(screen.getByTestId("nav-toolbox"));
    fireEvent.click(screen.getByTestId("toolbox-netcover"));
    expect(props.netCover.toggle).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("toolbox-menu")).toBeTruthy();
    fireEvent.click(screen.getByTestId("toolbox-stats"));
    expect(props.actions.stats).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("toolbox-menu")).toBeNull();
  });

  it("closes the toolbox on Escape and on a press outside", () => {
    topBar();
    fireEvent.click(screen.getByTestId("nav-toolbox"));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByTestId("toolbox-menu")).toBeNull();
    fireEvent.click(screen.getByTestId("nav-toolbox"));
    expect(screen.getByTestId("nav-toolbox").getAttribute("aria-expanded")).toBe("true");
    fireEvent.pointerDown(document.body);
    expect(screen.queryByTestId("toolbox-menu")).toBeNull();
  });

  it("search: Enter submits, Escape clears", () => {
    const props = topBar({ q: "三体" });
    const box = screen.getByTestId("nav-search");
    fireEvent.keyDown(box, { key: "Enter" });
    fireEvent.keyDown(box, { key: "Escape" });
    expect(props.onQSubmit).toHaveBeenCalledTimes(1);
    expect(props.onQ).toHaveBeenCalledWith("");
  });

  it.each([
    [{ status: "available", version: "0.3.0", critical: true }, "nav-update", "重要更新 v0.3.0"],
    [{ status: "available", version: "0.3.0" }, "nav-update", "升级 v0.3.0"],
    [{ status: "idle" }, "nav-version", "v0.2.64"],
  ])("version area for %j", (update, testId, label) => {
    topBar({ update });
    expect(screen.getByTestId(testId).textContent).toBe(label);
  });

  it("shows the import state", () => {
    topBar({ importing: true });
    const b = screen.getByTestId("nav-import") as HTMLButtonElement;
    expect([b.textContent, b.disabled]).toEqual(["导入中…", true]);
  });
});

describe("MobileTabBar", () => {
  const bar = (accountActive: boolean, width = 820) => {
    stubMedia((q) => q === "(max-width: 820px)" && width <= 820);
    const props = { active: "plaza" as const, onChange: vi.fn(), onAccount: vi.fn(), onCreatorTools: vi.fn(), accountActive };
    render(<MobileTabBar {...props} />);
    return props;
  };
  const current = () => Array.from(document.querySelectorAll(".m-tab.on")).map((b) => b.getAttribute("data-testid"));

  it("renders nothing on wide windows", () => {
    bar(false, 821);
    expect(document.querySelector(".m-tabbar")).toBeNull();
  });

  it("marks the active view, or only 我的 while settings are open", () => {
    bar(false);
    expect(current()).toEqual(["m-tab-plaza"]);
    cleanup();
    bar(true);
    expect(current()).toEqual(["m-tab-account"]);
  });

  it("routes taps: 创作 opens the creator tools without changing the view", () => {
    const p = bar(false);
    fireEvent.click(screen.getByTestId("m-tab-creator"));
    fireEvent.click(screen.getByTestId("m-tab-account"));
    fireEvent.click(screen.getByTestId("m-tab-deconstruct"));
    expect(p.onCreatorTools).toHaveBeenCalledTimes(1);
    expect(p.onAccount).toHaveBeenCalledTimes(1);
    expect(p.onChange.mock.calls).toEqual([["deconstruct"]]);
  });
});

describe("InstallGuide", () => {
  const ANDROID = "Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile Safari/537.36";
  const IPHONE = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile/15E148";
  beforeEach(() => vi.useFakeTimers());

  function mount(ua: string, standalone = false) {
    vi.stubGlobal("navigator", { ...navigator, userAgent: ua, maxTouchPoints: 5 });
    stubMedia((q) => standalone && q === "(display-mode: standalone)");
    render(<InstallGuide />);
  }

  it("shows 2.5 s after start on a phone, and × hides it for good", () => {
    mount(IPHONE);
    act(() => vi.advanceTimersByTime(2499));
    expect(screen.queryByTestId("install-guide")).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByTestId("install-guide").textContent).toContain("点底部「分享」");
    fireEvent.click(screen.getByLabelText("不再提示"));
    expect(screen.queryByTestId("install-guide")).toBeNull();
    expect(localStorage.getItem("qm.install.hide")).toBe("1");
  });

  it.each([
    ["installed", () => mount(ANDROID, true)],
    ["dismissed", () => (localStorage.setItem("qm.install.hide", "1"), mount(ANDROID))],
    ["on a desktop browser", () => mount("Mozilla/5.0 (X11; Linux x86_64) Chrome/130")],
  ])("never shows when %s", (_, setup) => {
    setup();
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.queryByTestId("install-guide")).toBeNull();
  });

  it("uses a kept install prompt; declining stores the dismissal", async () => {
    mount(ANDROID);
    const ev = Object.assign(new Event("beforeinstallprompt", { cancelable: true }), {
      prompt: vi.fn(async () => undefined),
      userChoice: Promise.resolve({ outcome: "dismissed" }),
    });
    act(() => void window.dispatchEvent(ev));
    expect(ev.defaultPrevented).toBe(true);
    act(() => vi.advanceTimersByTime(2500));
    await act(async () => fireEvent.click(screen.getByText("安装")));
    expect(ev.prompt).toHaveBeenCalled();
    expect(screen.queryByTestId("install-guide")).toBeNull();
    expect(localStorage.getItem("qm.install.hide")).toBe("1");
  });
});

describe("DeconstructView", () => {
  it("lists books most recently read first and keeps modes usable when empty", () => {
    const onOpen = vi.fn();
    render(
      <DeconstructView
        books={[
          shelfBook("a", "甲", null),
          shelfBook("b", "乙", 20),
          shelfBook("c", "丙", 30),
        ]}
        onOpen={onOpen}
      />,
    );
    fireEvent.click(screen.getByTestId("dc-cap-cards"));
    const books = screen.getAllByTestId("dc-book");
    expect(books.map((b) => b.getAttribute("aria-label"))).toEqual(["复习卡片《丙》", "复习卡片《乙》", "复习卡片《甲》"]);
    fireEvent.click(books[1]);
    expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: "b" }), "cards");
    cleanup();
    render(<DeconstructView books={[]} onOpen={onOpen} />);
    fireEvent.click(screen.getByTestId("dc-cap-mind"));
    expect(screen.getByTestId("dc-cap-mind").getAttribute("aria-selected")).toBe("true");
    expect(screen.getByText("书架还是空的，先去「书架」导入一本书。")).toBeTruthy();
  });
});
