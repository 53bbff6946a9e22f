// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../bridge", async () => {
  const actual = await vi.importActual<typeof import("../bridge")>("../bridge");
  const fake = await import("../fakeBridge").then((m) => m.fakeBridgeModule());
  return { ...actual, ...fake };
});

import { fakeBridge } from "../fakeBridge";
import { downloadFile, revealExportFile, saveExportBytes, saveExportText } from "./saveRoutine";

const fake = () => fakeBridge();
const BYTES = new Uint8Array([104, 105]);
let clock = 0;

/** The save dialog answers `answer` after `ms` of (fake) wall-clock time; an Error makes it throw. */
function dialogAnswers(answer: string | null | Error, ms: number) {
  fake().reply("plugin:dialog|save", () => {
    clock += ms;
    vi.setSystemTime(clock);
    if (answer instanceof Error) throw answer.message;
    return answer;
  });
}
const refuse = (message: string) => () => {
  throw message;
};

beforeEach(() => {
  fake().reset();
  fake().module.invoke.mockClear();
  clock = 1_000_000;
  vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"] });
  vi.setSystemTime(clock);
});
afterEach(() => vi.useRealTimers());

describe("saveExportBytes on the desktop", () => {
  type Host = Record<string, unknown>;
  const FALLBACK = "/h/Downloads/Quillmar 导出/a.md";
  const cases: { name: string; dialog: [string | null | Error, number]; host: Host; want: object; writes: string[] }[] = [
    {
      name: "a chosen path is written by the file service",
      dialog: ["/h/a.md", 2000],
      host: { "plugin:fs|write_file": null },
      want: { ok: true, target: "/h/a.md" },
      writes: ["plugin:fs|write_file"],
    },
    {
      name: "a refused file-service write goes through the host's write command, not the fallback",
      dialog: ["/mnt/x/a.md", 2000],
      host: { "plugin:fs|write_file": refuse("forbidden path"), write_export_file: "/mnt/x/a.md" },
      want: { ok: true, target: "/mnt/x/a.md" },
      writes: ["plugin:fs|write_file", "write_export_file"],
    },
    {
      name: "both writes refused: the fallback folder, with the command's message",
      dialog: ["/mnt/x/a.md", 2000],
      host: {
        "plugin:fs|write_file": refuse("forbidden path"),
        write_export_file: refuse("写入失败：Permission denied"),
        save_export_fallback: FALLBACK,
      },
      want: { ok: true, target: FALLBACK, fallback: true, error: "写入失败：Permission denied" },
      writes: ["plugin:fs|write_file", "write_export_file", "save_export_fallback"],
    },
    {
      name: "everything refused: 保存失败 with the first reason",
      dialog: ["/mnt/x/a.md", 2000],
      host: {
        "plugin:fs|write_file": refuse("forbidden path"),
        write_export_file: refuse("写入失败：Permission denied"),
        save_export_fallback: refuse("创建导出目录失败：No space left on device"),
      },
      want: { ok: false, error: "保存失败：写入失败：Permission denied" },
      writes: ["plugin:fs|write_file", "write_export_file", "save_export_fallback"],
    },
    {
      name: "no path after more than 300 ms: cancelled, nothing written",
      dialog: [null, 301],
      host: { save_export_fallback: FALLBACK },
      want: { ok: false, canceled: true },
      writes: [],
    },
    {
      name: "no path within 300 ms: the dialog did not open, the fallback folder takes the file",
      dialog: [null, 10],
      host: { save_export_fallback: FALLBACK },
      want: { ok: true, target: FALLBACK, fallback: true, error: "保存对话框未能打开" },
      writes: ["save_export_fallback"],
    },
    {
      name: "exactly 300 ms still counts as not opened",
      dialog: [null, 300],
      host: { save_export_fallback: FALLBACK },
      want: { ok: true, target: FALLBACK, fallback: true, error: "保存对话框未能打开" },
      writes: ["save_export_fallback"],
    },
    {
      name: "a dialog that cannot be shown gives its message as the reason",
      dialog: [new Error("另一个保存对话框仍然打开"), 5000],
      host: { save_export_fallback: FALLBACK },
      want: { ok: true, target: FALLBACK, fallback: true, error: "另一个保存对话框仍然打开" },
      writes: ["save_export_fallback"],
    },
    {
      name: "the dialog fails and so does the fallback: 保存失败 with the dialog's reason",
      dialog: [null, 10],
      host: { save_export_fallback: refuse("创建导出目录失败：Read-only file system") },
      want: { ok: false, error: "保存失败：保存对话框未能打开" },
      writes: ["save_export_fallback"],
    },
  ];

  it.each(cases)("$name", async ({ dialog, host, want, writes }) => {
    dialogAnswers(...dialog);
    for (const [command, answer] of Object.entries(host)) fake().reply(command, answer);
    const result = await saveExportBytes("a.md", BYTES, "Markdown", "md");
    expect(result).toEqual(want);
    const calls = fake().calls.map((c) => c.command);
    expect(calls[0]).toBe("plugin:dialog|save");
    expect(calls.slice(1)).toEqual(writes);
  });

  it("opens the dialog with the name and one filter, and sends the bytes raw", async () => {
    dialogAnswers("/h/x.md", 2000);
    fake().reply("plugin:fs|write_file", refuse("forbidden path"));
    fake().reply("write_export_file", "/h/x.md");
    await saveExportBytes("x.md", BYTES, "Markdown", "md");
    expect(fake().calls[0].args).toEqual({ options: { defaultPath: "x.md", filters: [{ name: "Markdown", extensions: ["md"] }] } });
    const [cmd, bytes, options] = fake().module.invoke.mock.calls[2] as unknown as [string, Uint8Array, { headers: Record<string, string> }];
    expect(cmd).toBe("write_export_file");
    expect([...bytes]).toEqual([104, 105]);
    expect(JSON.parse(decodeURIComponent(options.headers["X-QM-Args"]))).toEqual({ path: "/h/x.md" });
  });

  it("omits the filter for a name without extension (a '*.' filter would hide every file)", async () => {
    dialogAnswers(null, 1000);
    await saveExportBytes("README", BYTES, "Quillmar 导出", "");
    expect(fake().calls[0].args).toEqual({ options: { defaultPath: "README", filters: [] } });
  });

  it("encodes text as UTF-8 without a byte-order mark", async () => {
    dialogAnswers("/h/t.md", 2000);
    fake().reply("plugin:fs|write_file", null);
    await saveExportText("t.md", "批注", "Markdown", "md");
    expect(fake().calls[1].args.data).toEqual([...new TextEncoder().encode("批注")]);
    expect(fake().calls[1].args.data).not.toContain(0xef);
  });
});

describe("in a browser", () => {
  beforeEach(() => {
    fake().state.desktop = false;
    URL.createObjectURL = vi.fn(() => "blob:x");
    URL.revokeObjectURL = vi.fn();
  });

  function clickedLinks() {
    const links: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      links.push(this);
    });
    return links;
  }

  it("saveExportBytes downloads the bytes under the name and revokes the URL after 2000 ms", async () => {
    const links = clickedLinks();
    expect(await saveExportBytes("a.md", BYTES, "Markdown", "md")).toEqual({ ok: true, target: "a.md", fallback: true });
    expect(links.map((a) => a.download)).toEqual(["a.md"]);
    expect(document.querySelector("a")).toBeNull();
    const blob = vi.mocked(URL.createObjectURL).mock.calls[0][0] as Blob;
    expect(blob.type).toBe("application/octet-stream");
    vi.advanceTimersByTime(1999);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:x");
    expect(fake().calls).toEqual([]);
  });

  it("downloadFile types text with the charset and revokes after 1000 ms", async () => {
    const links = clickedLinks();
    await downloadFile("批注.md", "# x", "text/markdown");
    expect(links.map((a) => a.download)).toEqual(["批注.md"]);
    const blob = vi.mocked(URL.createObjectURL).mock.calls[0][0] as Blob;
    expect(blob.type).toBe("text/markdown;charset=utf-8");
    await downloadFile("a.bin", new Uint8Array([1]), "application/zip");
    expect((vi.mocked(URL.createObjectURL).mock.calls[1][0] as Blob).type).toBe("application/zip");
    vi.advanceTimersByTime(999);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledTimes(2);
  });

  it("revealExportFile does nothing", async () => {
    await revealExportFile("/x");
    expect(fake().calls).toEqual([]);
  });
});

describe("downloadFile on the desktop", () => {
  it.each([
    ["report.final.md", "md"],
    ["README", ""],
  ])("%s proposes the extension '%s' under the filter Quillmar 导出", async (name, ext) => {
    dialogAnswers(null, 1000);
    await downloadFile(name, "x", "text/plain");
    expect(fake().calls[0].args).toEqual({
      options: { defaultPath: name, filters: ext ? [{ name: "Quillmar 导出", extensions: [ext] }] : [] },
    });
  });

  it("turns a Blob into its bytes and logs an unfinished save", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    dialogAnswers(null, 10);
    fake().reply("save_export_fallback", refuse("写入失败：disk full"));
    await downloadFile("a.json", new Blob(["{}"]), "application/json");
    const [, bytes] = fake().module.invoke.mock.calls[1] as unknown as [string, Uint8Array];
    expect(new TextDecoder().decode(bytes)).toBe("{}");
    expect(warn).toHaveBeenCalledWith("[downloadFile] 保存未完成：", "保存失败：保存对话框未能打开");
    warn.mockClear();
    dialogAnswers(null, 1000);
    await downloadFile("a.json", "{}", "application/json");
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("revealExportFile on the desktop", () => {
  it("asks the host and swallows its refusal", async () => {
    fake().reply("reveal_export_file", refuse("文件不存在（可能已被移动或删除）"));
    await expect(revealExportFile("/h/gone.md")).resolves.toBeUndefined();
    expect(fake().calls).toEqual([{ command: "reveal_export_file", args: { path: "/h/gone.md" } }]);
  });
});
