// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { UpdateState } from "../../host/update";

const store = vi.hoisted(() => ({ state: { status: "idle" } as UpdateState, installs: true }));
vi.mock("../../host/update", async (original) => ({
  ...(await original<object>()),
  getUpdateState: () => store.state,
  subscribeUpdateState: () => () => {},
  runningVersion: () => "0.2.64",
  checkForUpdate: vi.fn(),
  installUpdate: vi.fn(async () => store.installs),
  dismissUpdate: vi.fn(),
}));

import { checkForUpdate, dismissUpdate, installUpdate } from "../../host/update";
import { UpdateToasts } from "./UpdateToasts";
import { VersionBadge } from "./VersionBadge";

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

const release = (critical = false) => ({ version: "0.3.0", notes: [], url: "https://example.cn/q.zip", critical });

describe("update UI", () => {
  it.each([
    [{ status: "idle" }, "ver-version", "v0.2.64", "当前版本 · 点击检查更新"],
    [{ status: "error", message: "x" }, "ver-version", "v0.2.64", "当前版本 · 点击检查更新"],
    [{ status: "available", release: release() }, "ver-update", "升级 v0.3.0", "发现新版本 0.3.0，点击立即升级"],
    [{ status: "available", release: release(true) }, "ver-update", "重要更新 v0.3.0", "发现新版本 0.3.0，点击立即升级"],
    [{ status: "downloading", release: release(), progress: 0.374 }, "ver-downloading", "升级中 37%", null],
  ] as [UpdateState, string, string, string | null][])("the version badge for %j", (state, testId, text, title) => {
    store.state = state;
    render(<VersionBadge className="acct" />);
    const el = screen.getByTestId(testId);
    expect(el.textContent).toBe(text);
    expect(el.getAttribute("title")).toBe(title);
    expect(el.className.split(" ")).toEqual(expect.arrayContaining(["ver-entry", "acct"]));
    fireEvent.click(el);
    if (testId === "ver-version") expect(checkForUpdate).toHaveBeenCalledWith(true);
    if (testId === "ver-update") expect(installUpdate).toHaveBeenCalledOnce();
  });

  it.each([
    [{ status: "idle" }, null],
    [{ status: "checking" }, null],
    [{ status: "up-to-date", current: "0.2.64" }, null],
    [{ status: "available", release: release(true) }, "发现新版本 0.3.0重要更新立即更新×"],
    [{ status: "downloading", release: release(), progress: 0.5 }, "正在下载更新 50%"],
    [{ status: "downloaded", release: release() }, "已下载，正在重启…"],
    [{ status: "error", message: "断网" }, "更新检查失败（不影响使用）：断网×"],
  ] as [UpdateState, string | null][])("the toast for %j", (state, text) => {
    store.state = state;
    const { container } = render(<UpdateToasts />);
    expect(container.querySelector(".upd-toast")?.textContent ?? null).toBe(text);
  });

  it("keeps news and errors for the feedback dialog while it is open, but shows the download", () => {
    for (const [state, shown] of [
      [{ status: "available", release: release() }, false],
      [{ status: "error", message: "x" }, false],
      [{ status: "downloading", release: release(), progress: 0 }, true],
    ] as [UpdateState, boolean][]) {
      store.state = state;
      const { container } = render(<UpdateToasts dialogOpen />);
      expect(!!container.querySelector(".upd-toast")).toBe(shown);
      cleanup();
    }
  });

  it("updates or closes from the toast; a browser opens the download address instead", async () => {
    store.state = { status: "available", release: release() };
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    render(<UpdateToasts />);
    fireEvent.click(screen.getByText("立即更新"));
    await vi.waitFor(() => expect(installUpdate).toHaveBeenCalledOnce());
    expect(open).not.toHaveBeenCalled();
    store.installs = false;
    fireEvent.click(screen.getByText("立即更新"));
    await vi.waitFor(() => expect(open).toHaveBeenCalledWith("https://example.cn/q.zip", "_blank", "noopener,noreferrer"));
    fireEvent.click(screen.getByTitle("稍后再说"));
    expect(dismissUpdate).toHaveBeenCalledOnce();
  });
});
