// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  delete (window as { __QUILLMAR_IPC__?: unknown }).__QUILLMAR_IPC__;
  vi.resetModules();
});

describe("getFileStore", () => {
  it("is the browser store on a loopback page and stays one store for the page's life", async () => {
    const { getFileStore, WebFileStore } = await import("./fileStore");
    expect(window.location.hostname).toBe("localhost");
    expect(getFileStore()).toBeInstanceOf(WebFileStore);
    expect(getFileStore()).toBe(getFileStore());
  });

  it("is the desktop store when the host's bridge is present", async () => {
    (window as { __QUILLMAR_IPC__?: unknown }).__QUILLMAR_IPC__ = { invoke: async () => null };
    const { getFileStore, DesktopFileStore } = await import("./fileStore");
    expect(getFileStore()).toBeInstanceOf(DesktopFileStore);
  });
});
