// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { App } from "./App";
import { BootGate } from "./BootGate";
import { ReaderErrorBoundary } from "./ReaderErrorBoundary";
import { provideReader, type ReaderSlotProps } from "./readerSlot";
import { resolveOpenTarget } from "./openBook";
import * as library from "./library";
import type { BookMeta } from "../../store/records";
import { resetUpdateStore } from "../../host/update/store";
import { APP_VERSION } from "../version";

const seen: ReaderSlotProps[] = [];
function FakeReader(props: ReaderSlotProps) {
  seen.push(props);
  return (
    <div data-testid="reader">
      {props.book.title}
      <button onClick={props.onBackToShelf}>back-to-shelf</button>
    </div>
  );
}

const book = (over: Partial<BookMeta>): BookMeta => ({
  id: "bk1", title: "论语", author: "", format: "epub", size: 1, pageCount: 0, cover: null, addedAt: 1, lastReadAt: 5, sourceRef: "bk1", ...over,
});
const BOOKS: BookMeta[] = [book({})];

function stubPhone(phone: boolean) {
  vi.stubGlobal("matchMedia", (q: string) => ({ matches: phone && q === "(max-width: 820px)", media: q, addEventListener() {}, removeEventListener() {} }));
}

// the settings page loads on its first opening: compiled here once, so a busy machine does not turn its first
// load into a missed wait
beforeAll(async () => {
  await import("../settings/SettingsPage");
});

beforeEach(() => {
  seen.length = 0;
  provideReader(FakeReader);
  vi.spyOn(library, "loadBooks").mockReturnValue(BOOKS);
  // the bookstore loads its first list when shown: no network in these tests
  vi.stubGlobal("fetch", vi.fn(() => Promise.reject(new Error("offline"))));
});
afterEach(() => {
  cleanup();
  provideReader(null);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  window.history.replaceState(null, "", "/");
});

const shell = () => document.querySelector(".app-shell");

describe("boot", () => {
  it("shows the boot screen until the store settles, also when it fails", async () => {
    let fail!: (e: Error) => void;
    const start = () => new Promise((_, reject) => (fail = reject));
    render(
      <BootGate start={start}>
        <App />
      </BootGate>,
    );
    expect(screen.getByText("正在加载书架…").className).toBe("app-boot-text");
    await act(async () => undefined);
    expect(shell()).toBeNull();
    await act(async () => fail(new Error("sqlite init failed")));
    expect(shell()!.getAttribute("data-view")).toBe("shelf");
  });
});

describe("App", () => {
  it("keeps each view's search text and Escape clears only the current one", () => {
    stubPhone(false);
    render(<App />);
    const box = () => screen.getByTestId("nav-search") as HTMLInputElement;
    fireEvent.change(box(), { target: { value: "三体" } });
    fireEvent.click(screen.getByTestId("nav-store"));
    expect(box().value).toBe("");
    expect(box().placeholder).toBe("搜索书城…");
    fireEvent.change(box(), { target: { value: "鲁迅" } });
    fireEvent.keyDown(box(), { key: "Escape" });
    expect(box().value).toBe("");
    fireEvent.click(screen.getByTestId("nav-shelf"));
    expect(box().value).toBe("三体");
  });

  it("opens the reader from the deconstruct view with the study task, and Escape returns", async () => {
    stubPhone(true);
    render(<App />);
    fireEvent.click(screen.getByTestId("m-tab-deconstruct"));
    expect(shell()!.getAttribute("data-view")).toBe("deconstruct");
    fireEvent.click(screen.getByTestId("dc-cap-cards"));
    await act(async () => fireEvent.click(screen.getByTestId("dc-book")));
    expect(screen.getByTestId("reader").textContent).toContain("论语");
    expect(shell()).toBeNull();
    expect(seen.at(-1)).toMatchObject({ initialAi: true, initialTask: "cards" });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByTestId("reader")).toBeNull();
    expect(shell()!.getAttribute("data-view")).toBe("deconstruct");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(shell()!.getAttribute("data-view")).toBe("deconstruct");
  });

  it("back to shelf closes the reader on the shelf view", async () => {
    stubPhone(true);
    render(<App />);
    fireEvent.click(screen.getByTestId("m-tab-deconstruct"));
    await act(async () => fireEvent.click(screen.getByTestId("dc-book")));
    fireEvent.click(screen.getByText("back-to-shelf"));
    expect(shell()!.getAttribute("data-view")).toBe("shelf");
  });

  it.each([
    ["?panel=account", true],
    ["?panel=settings", true],
    ["?panel=other", false],
  ])("start-up panel %s opens settings: %s", (search, open) => {
    stubPhone(true);
    window.history.replaceState(null, "", "/" + search);
    render(<App />);
    expect(screen.getByTestId("m-tab-account").classList.contains("on")).toBe(open);
  });

  it.each([
    ["?panel=account", "AI 与账号"],
    ["?panel=settings", ""],
  ])("start-up panel %s opens the settings page titled %j", async (search, title) => {
    stubPhone(false);
    window.history.replaceState(null, "", "/" + search);
    render(<App />);
    expect((await screen.findByTestId("settings-page")).querySelector(".set-title")!.textContent).toBe(title);
  });

  it("opens the settings page from the top bar and from the phone tab, and a tab closes it", async () => {
    stubPhone(false);
    const wide = render(<App />);
    fireEvent.click(screen.getByTestId("nav-settings"));
    await screen.findByTestId("settings-account-card");
    fireEvent.click(screen.getByLabelText("关闭设置"));
    expect(screen.queryByTestId("settings-page")).toBeNull();
    wide.unmount();
    stubPhone(true);
    render(<App />);
    fireEvent.click(screen.getByTestId("m-tab-account"));
    await screen.findByTestId("settings-page");
    fireEvent.click(within(screen.getByTestId("settings-page")).getByText("书城"));
    expect(screen.queryByTestId("settings-page")).toBeNull();
    expect(shell()!.getAttribute("data-view")).toBe("store");
    fireEvent.click(screen.getByTestId("m-tab-account"));
    await screen.findByTestId("settings-page");
    fireEvent.click(screen.getByTestId("m-tab-plaza"));
    expect(screen.queryByTestId("settings-page")).toBeNull();
    expect(shell()!.getAttribute("data-view")).toBe("plaza");
  });

  it("hands 提交反馈 from the settings page over to the feedback dialog", async () => {
    stubPhone(false);
    window.history.replaceState(null, "", "/?panel=settings");
    render(<App />);
    fireEvent.click(await screen.findByTestId("settings-about"));
    fireEvent.click(screen.getByTestId("settings-feedback"));
    expect(screen.queryByTestId("settings-page")).toBeNull();
    expect(await screen.findByTestId("feedback-dialog")).toBeTruthy();
  });

  it("holds back the update failure toast while the feedback dialog is open, and brings the guide once", async () => {
    stubPhone(false);
    localStorage.clear();
    resetUpdateStore();
    localStorage.setItem("qm.update.manifest", "https://u.example.cn/latest.json");
    window.history.replaceState(null, "", "/?panel=settings");
    render(<App />);
    expect(localStorage.getItem("qm.app.version")).toBe(APP_VERSION);
    const guide = screen.getByRole("dialog", { name: "首次启动引导" });
    fireEvent.click(within(guide).getByRole("button", { name: "跳过" }));
    const toast = () => screen.queryByText(/^更新检查失败（不影响使用）/);
    await waitFor(() => expect(toast()).not.toBeNull());
    fireEvent.click(await screen.findByTestId("settings-about"));
    fireEvent.click(screen.getByTestId("settings-feedback"));
    const dialog = await screen.findByTestId("feedback-dialog");
    expect(toast()).toBeNull();
    fireEvent.click(within(dialog).getByTitle("关闭"));
    expect(toast()).not.toBeNull();
    cleanup();
    render(<App />);
    expect(screen.queryByRole("dialog", { name: "首次启动引导" })).toBeNull();
  });

  it("shows stats from the toolbox with the shelf pill current", () => {
    stubPhone(false);
    render(<App />);
    fireEvent.click(screen.getByTestId("nav-toolbox"));
    fireEvent.click(screen.getByTestId("toolbox-stats"));
    expect(shell()!.getAttribute("data-view")).toBe("stats");
    expect(screen.getByTestId("nav-shelf").getAttribute("aria-current")).toBe("page");
  });
});

describe("open routine", () => {
  const pdf = book({ id: "bk2", title: "扫描", format: "pdf", sourceRef: "/home/u/scan.pdf" });
  it.each([
    ["a pdf with an OCR output opens the output", pdf, async () => "/data/ocr/bk2.pdf", { sourceRef: "/data/ocr/bk2.pdf", originRef: "/home/u/scan.pdf" }],
    ["a non-pdf with a stale output opens unchanged", { ...pdf, format: "epub" as const }, async () => "/data/ocr/bk2.pdf", { sourceRef: "/home/u/scan.pdf" }],
    ["a failed lookup counts as none", pdf, async () => Promise.reject(new Error("x")), { sourceRef: "/home/u/scan.pdf" }],
  ])("%s", async (_, book, lookup, want) => {
    const out = await resolveOpenTarget(book, lookup);
    expect(out).toMatchObject(want);
    if (!("originRef" in want)) expect(out).toBe(book);
  });

  it("asks the host for an OCR'd copy only for a format that opens one", async () => {
    const lookup = vi.fn(async () => "/data/ocr/bk2.pdf");
    for (const format of ["txt", "epub"] as const) expect(await resolveOpenTarget({ ...pdf, format }, lookup)).toMatchObject({ sourceRef: "/home/u/scan.pdf" });
    expect(lookup).not.toHaveBeenCalled();
    await resolveOpenTarget(pdf, lookup);
    expect(lookup).toHaveBeenCalledWith("bk2");
  });
});

describe("ReaderErrorBoundary", () => {
  it("shows the failure and returns", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const onBack = vi.fn();
    function Broken(): never {
      throw new Error("bad block");
    }
    render(
      <ReaderErrorBoundary onBack={onBack}>
        <Broken />
      </ReaderErrorBoundary>,
    );
    expect(screen.getByText("阅读器加载失败")).toBeTruthy();
    expect(screen.getByText("bad block")).toBeTruthy();
    fireEvent.click(screen.getByText("返回书架"));
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});
