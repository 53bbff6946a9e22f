// Writing the vault tree into a folder on the desktop, choosing that folder, and the download route.
import { failureText, isDesktopRuntime } from "../../host";
import { downloadFile } from "../../host/save";
import type { AnnotationExport } from "../annotations/collect";
import type { ObsidianOptions } from "./options";
import { buildObsidianFiles, type VaultFile } from "./vaultFiles";

export interface VaultWriteResult {
  ok: boolean;
  written: number;
  /** Relative paths written, in order. */
  files: string[];
  error?: string;
}

export const MSG_VAULT_BROWSER = "浏览器环境无法直接写入目录，请在桌面端使用，或改用「下载文件」";
export const MSG_NO_VAULT = "未选择 vault 目录";
export const VAULT_DIALOG_TITLE = "选择 Obsidian vault 目录";

/** The platform services the writer uses; the host's by default, fakes in tests. */
export interface VaultFs {
  desktop: boolean;
  exists(path: string): Promise<boolean>;
  mkdir(path: string, options: { recursive: boolean }): Promise<void>;
  writeTextFile(path: string, contents: string): Promise<void>;
  join(...parts: string[]): string;
  homeDir(): Promise<string>;
}

async function hostFs(): Promise<VaultFs> {
  const [fs, path] = await Promise.all([import("../../host/fs"), import("../../host/path")]);
  return { desktop: isDesktopRuntime(), exists: fs.exists, mkdir: fs.mkdir, writeTextFile: (p, c) => fs.writeTextFile(p, c), join: path.join, homeDir: path.homeDir };
}

/** The parts of a relative vault path; a part that is empty, "." or ".." would leave its folder and is refused. */
function safeParts(path: string): string[] {
  const parts = path.split("/");
  if (parts.some((p) => p === "" || p === "." || p === "..")) throw new Error(`不安全的文件路径：${path}`);
  return parts;
}

/**
 * Writes each file below `folder`, creating the folders that do not exist yet; the first failure stops
 * the run (files already written stay) and is returned with what got written.
 */
export async function writeVaultFiles(folder: string, files: readonly VaultFile[], fsImpl?: VaultFs): Promise<VaultWriteResult> {
  const written: string[] = [];
  try {
    const fs = fsImpl ?? (isDesktopRuntime() ? await hostFs() : null);
    if (!fs?.desktop) return { ok: false, written: 0, files: [], error: MSG_VAULT_BROWSER };
    const root = folder === "~" || folder.startsWith("~/") ? fs.join(await fs.homeDir(), folder.slice(1)) : folder;
    const present = new Set<string>();
    for (const file of files) {
      const parts = safeParts(file.path);
      let dir = root;
      for (const part of parts.slice(0, -1)) {
        dir = fs.join(dir, part);
        if (present.has(dir)) continue;
        if (!(await fs.exists(dir))) await fs.mkdir(dir, { recursive: true });
        present.add(dir);
      }
      await fs.writeTextFile(fs.join(root, ...parts), file.content);
      written.push(file.path);
    }
    return { ok: true, written: written.length, files: written };
  } catch (e) {
    return { ok: false, written: written.length, files: written, error: failureText(e) };
  }
}

/** The folder chosen in the native folder dialog; null outside the desktop, on cancel or failure. */
export async function pickVaultDirectory(): Promise<string | null> {
  if (!isDesktopRuntime()) return null;
  try {
    const { open } = await import("../../host/dialog");
    const chosen = await open({ directory: true, multiple: false, title: VAULT_DIALOG_TITLE });
    return typeof chosen === "string" && chosen !== "" ? chosen : null;
  } catch {
    return null;
  }
}

/** Builds the tree and writes it into `folder`, or into a folder the user picks now. */
export async function exportObsidianVault(e: AnnotationExport, options: ObsidianOptions, folder?: string): Promise<VaultWriteResult> {
  const target = folder?.trim() || (await pickVaultDirectory());
  if (!target) return { ok: false, written: 0, files: [], error: MSG_NO_VAULT };
  return writeVaultFiles(target, buildObsidianFiles(e, options));
}

/** Offers every file as its own download named after its path ("/" → "-"); returns how many. */
export function downloadVaultFiles(files: readonly VaultFile[], save: typeof downloadFile = downloadFile): number {
  for (const f of files) void save(f.path.replace(/\//g, "-"), f.content, "text/markdown");
  return files.length;
}
