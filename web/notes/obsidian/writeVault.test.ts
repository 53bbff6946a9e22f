import { describe, expect, it, vi } from "vitest";
import { join } from "../../host/path";
import { downloadVaultFiles, MSG_VAULT_BROWSER, writeVaultFiles, type VaultFs } from "./writeVault";

/** A file system in memory that records every call; `failOn` makes that write throw. */
function fakeFs(existing: string[] = [], failOn?: string) {
  const dirs = new Set(existing);
  const files = new Map<string, string>();
  const calls: string[] = [];
  const fs: VaultFs = {
    desktop: true,
    exists: async (p) => (calls.push("exists " + p), dirs.has(p)),
    mkdir: async (p, o) => {
      calls.push(`mkdir ${p}${o.recursive ? " -p" : ""}`);
      dirs.add(p);
    },
    writeTextFile: async (p, c) => {
      calls.push("write " + p);
      if (p === failOn) throw "forbidden path: " + p;
      files.set(p, c);
    },
    join,
    homeDir: async () => "/home/u",
  };
  return { fs, dirs, files, calls };
}

const FILES = [
  { path: "Quillmar/书.md", content: "a" },
  { path: "Quillmar/批注/书-批注.md", content: "b" },
  { path: "Quillmar/批注/书/001-x.md", content: "c" },
];

describe("writeVaultFiles", () => {
  it("creates only the folders that are missing, once each, and writes every file", async () => {
    const f = fakeFs(["/v/Quillmar"]);
    const r = await writeVaultFiles("/v", FILES, f.fs);
    expect(r).toEqual({ ok: true, written: 3, files: FILES.map((x) => x.path) });
    expect(f.calls.filter((c) => c.startsWith("mkdir"))).toEqual(["mkdir /v/Quillmar/批注 -p", "mkdir /v/Quillmar/批注/书 -p"]);
    expect(f.files.get("/v/Quillmar/批注/书/001-x.md")).toBe("c");
  });

  it("existing folders: no mkdir at all, notes of the same names are replaced", async () => {
    const f = fakeFs(["/v/Quillmar", "/v/Quillmar/批注", "/v/Quillmar/批注/书"]);
    await writeVaultFiles("/v", FILES, f.fs);
    const r = await writeVaultFiles("/v", [{ path: "Quillmar/书.md", content: "new" }], f.fs);
    expect(r.ok).toBe(true);
    expect(f.calls.some((c) => c.startsWith("mkdir"))).toBe(false);
    expect(f.files.get("/v/Quillmar/书.md")).toBe("new");
  });

  it("the third write fails: the run stops with the two written and the host's message", async () => {
    const f = fakeFs([], "/v/Quillmar/批注/书/001-x.md");
    const r = await writeVaultFiles("/v", [...FILES, { path: "Quillmar/later.md", content: "d" }], f.fs);
    expect(r).toEqual({ ok: false, written: 2, files: FILES.slice(0, 2).map((x) => x.path), error: "forbidden path: /v/Quillmar/批注/书/001-x.md" });
    expect(f.files.has("/v/Quillmar/later.md")).toBe(false);
  });

  it.each(["Quillmar/../x.md", "Quillmar/./x.md", "Quillmar//x.md", "../x.md"])("refuses the path %j before touching the disk for it", async (path) => {
    const f = fakeFs();
    const r = await writeVaultFiles("/v", [{ path: "Quillmar/ok.md", content: "" }, { path, content: "" }], f.fs);
    expect(r.ok).toBe(false);
    expect(r.written).toBe(1);
    expect(r.error).toBe(`不安全的文件路径：${path}`);
    expect(f.calls.filter((c) => c.startsWith("write"))).toEqual(["write /v/Quillmar/ok.md"]);
  });

  it("a typed vault under ~ is the home folder's", async () => {
    const f = fakeFs();
    await writeVaultFiles("~/Vault", FILES.slice(0, 1), f.fs);
    expect([...f.files.keys()]).toEqual(["/home/u/Vault/Quillmar/书.md"]);
  });

  it("outside the desktop: the message, nothing written", async () => {
    expect(await writeVaultFiles("/v", FILES)).toEqual({ ok: false, written: 0, files: [], error: MSG_VAULT_BROWSER });
  });

  it("the download route offers each file under its path with dashes, without waiting", () => {
    const save = vi.fn((_name: string, _content: unknown, _mime: string) => new Promise<void>(() => undefined));
    expect(downloadVaultFiles(FILES, save)).toBe(3);
    expect(save.mock.calls.map((c) => c[0])).toEqual(["Quillmar-书.md", "Quillmar-批注-书-批注.md", "Quillmar-批注-书-001-x.md"]);
    expect(save.mock.calls[0][2]).toBe("text/markdown");
  });
});
