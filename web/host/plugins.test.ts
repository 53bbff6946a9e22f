import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "./fakeBridge";

vi.mock("./bridge", () => import("./fakeBridge").then((m) => m.fakeBridgeModule()));

import * as dialog from "./dialog";
import * as fs from "./fs";
import * as processHost from "./process";
import { unavailableInBrowser } from "./unavailable";

const fake = fakeBridge;

beforeEach(() => {
  fake().reset();
  vi.unstubAllGlobals();
});

describe("dialog", () => {
  it("passes options to the host and returns its answer", async () => {
    fake().reply("plugin:dialog|open", "/home/u/Documents/vault");
    fake().reply("plugin:dialog|save", null);
    const folder = await dialog.open({ directory: true, title: "选择 Obsidian vault 目录" });
    expect(folder).toBe("/home/u/Documents/vault");
    expect(fake().calls[0]).toEqual({
      command: "plugin:dialog|open",
      args: { options: { directory: true, title: "选择 Obsidian vault 目录" } },
    });
    expect(await dialog.save({ defaultPath: "a.md", filters: [{ name: "Markdown", extensions: ["md"] }] })).toBeNull();
  });

  it("asks with OK and Cancel and reads the answer", async () => {
    fake().reply("plugin:dialog|message", (args: Record<string, unknown>) => args.cancelLabel === "取消" && false);
    expect(await dialog.ask("删除这本书？", { title: "确认" })).toBe(false);
    expect(fake().calls[0].args).toMatchObject({ message: "删除这本书？", okLabel: "确定", cancelLabel: "取消" });
  });

  it("uses the page's own boxes in a browser and refuses file dialogs", async () => {
    fake().state.desktop = false;
    const confirmBox = vi.fn(() => true);
    const alertBox = vi.fn();
    vi.stubGlobal("window", { confirm: confirmBox, alert: alertBox });
    expect(await dialog.confirm("继续？")).toBe(true);
    await dialog.message("好了");
    expect(alertBox).toHaveBeenCalledWith("好了");
    await expect(dialog.open()).rejects.toBe(unavailableInBrowser("文件选择对话框"));
    expect(fake().calls).toEqual([]);
  });
});

describe("fs", () => {
  it("sends paths and contents and decodes replies", async () => {
    fake().reply("plugin:fs|exists", true);
    fake().reply("plugin:fs|read_text_file", new TextEncoder().encode("# 标题\n").buffer);
    fake().reply("plugin:fs|read_file", new Uint8Array([1, 2, 3]).buffer);
    fake().reply("plugin:fs|mkdir", null);
    fake().reply("plugin:fs|write_file", null);
    fake().reply("plugin:fs|write_text_file", null);
    expect(await fs.exists("/h/Documents/vault")).toBe(true);
    expect(await fs.readTextFile("/h/a.md")).toBe("# 标题\n");
    expect(await fs.readFile("/h/a.bin")).toEqual(new Uint8Array([1, 2, 3]));
    await fs.mkdir("/h/Documents/vault/a", { recursive: true });
    await fs.writeFile("/h/a.bin", new Uint8Array([0, 255]));
    await fs.writeTextFile("/h/a.md", "x", { append: true });
    expect(fake().calls.slice(3).map((c) => c.args)).toEqual([
      { path: "/h/Documents/vault/a", options: { recursive: true } },
      { path: "/h/a.bin", data: [0, 255], options: {} },
      { path: "/h/a.md", contents: "x", options: { append: true } },
    ]);
  });

  it("rejects with the host's refusal text", async () => {
    fake().reply("plugin:fs|write_text_file", () => {
      throw "forbidden path: /etc/passwd";
    });
    await expect(fs.writeTextFile("/etc/passwd", "x")).rejects.toBe("forbidden path: /etc/passwd");
    await expect(fs.readDir("/h")).rejects.toBe("Command plugin:fs|read_dir not found");
  });

  it("is unavailable in a browser", async () => {
    fake().state.desktop = false;
    await expect(fs.exists("/x")).rejects.toBe(unavailableInBrowser("文件读写"));
    expect(fake().calls).toEqual([]);
  });
});

describe("process", () => {
  it("asks the host to exit or relaunch; a browser closes or reloads", async () => {
    fake().reply("plugin:process|exit", null);
    fake().reply("plugin:process|restart", null);
    await processHost.exit(3);
    await processHost.relaunch();
    expect(fake().calls).toEqual([
      { command: "plugin:process|exit", args: { code: 3 } },
      { command: "plugin:process|restart", args: {} },
    ]);
    fake().state.desktop = false;
    const reload = vi.fn();
    const close = vi.fn();
    vi.stubGlobal("window", { location: { reload }, close });
    await processHost.relaunch();
    await processHost.exit();
    expect(reload).toHaveBeenCalledOnce();
    expect(close).toHaveBeenCalledOnce();
  });
});
