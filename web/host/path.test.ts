import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "./fakeBridge";

vi.mock("./bridge", () => import("./fakeBridge").then((m) => m.fakeBridgeModule()));

import * as path from "./path";

beforeEach(() => {
  fakeBridge().reset();
  path.__resetPathCache();
});

describe("path strings", () => {
  it.each([
    ["join", () => path.join("/h/Documents", "vault", "../vault/a", "b.md"), "/h/Documents/vault/a/b.md"],
    ["join relative", () => path.join("a", "", "./b/"), "a/b"],
    ["join nothing", () => path.join(), "."],
    ["normalize up past root", () => path.normalize("/../a/./b//c/.."), "/a/b"],
    ["normalize relative up", () => path.normalize("../a/../../b"), "../../b"],
    ["basename", () => path.basename("/h/读书 笔记.md/"), "读书 笔记.md"],
    ["basename ext", () => path.basename("/h/a.md", ".md"), "a"],
    ["dirname", () => path.dirname("/h/a/b.md"), "/h/a"],
    ["dirname root child", () => path.dirname("/a"), "/"],
    ["dirname bare", () => path.dirname("a"), "."],
    ["extname", () => path.extname("/h/a.tar.gz"), "gz"],
    ["extname dotfile", () => path.extname("/h/.bashrc"), ""],
  ])("%s", (_name, f, expected) => {
    expect(f()).toBe(expected);
  });

  it("tells absolute paths", () => {
    expect(path.isAbsolute("/a")).toBe(true);
    expect(path.isAbsolute("a/b")).toBe(false);
  });
});

describe("folders", () => {
  it("asks the host once per folder and joins sub-paths", async () => {
    fakeBridge().reply("plugin:path|resolve_directory", (a: Record<string, unknown>) => `/home/u/${String(a.directory)}`);
    expect(await path.documentDir()).toBe("/home/u/document");
    expect(await path.resolveDirectory("document", "vault/a")).toBe("/home/u/document/vault/a");
    expect(fakeBridge().calls.length).toBe(1);
    expect(await path.resolve("/a", "b", "../c")).toBe("/a/c");
  });

  it("rejects folder lookups in a browser", async () => {
    fakeBridge().state.desktop = false;
    await expect(path.homeDir()).rejects.toMatch("仅在桌面端可用");
  });
});
