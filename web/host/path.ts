// Paths (plugin "path"). Joining and splitting are plain POSIX string work done here; the
// well-known folders come from the host once and are then remembered. In a browser the folder
// lookups reject (there are no such folders); the string functions work everywhere.
import { invoke, isDesktopRuntime } from "./bridge";
import { rejectInBrowser } from "./unavailable";

export const sep = "/";
export const delimiter = ":";

export function isAbsolute(path: string): boolean {
  return path.startsWith("/");
}

/** Resolves "." and ".." and repeated separators without touching the disk. */
export function normalize(path: string): string {
  if (path === "") return ".";
  const absolute = isAbsolute(path);
  const out: string[] = [];
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") {
      if (out.length > 0 && out[out.length - 1] !== "..") out.pop();
      else if (!absolute) out.push("..");
      continue;
    }
    out.push(part);
  }
  const body = out.join("/");
  if (absolute) return "/" + body;
  return body === "" ? "." : body;
}

export function join(...parts: string[]): string {
  const kept = parts.filter((p) => p !== "");
  return kept.length === 0 ? "." : normalize(kept.join("/"));
}

export function basename(path: string, ext?: string): string {
  const trimmed = path.replace(/\/+$/, "");
  const base = trimmed.slice(trimmed.lastIndexOf("/") + 1);
  return ext && base.endsWith(ext) && base !== ext ? base.slice(0, -ext.length) : base;
}

export function dirname(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  if (trimmed === "") return path.startsWith("/") ? "/" : ".";
  const i = trimmed.lastIndexOf("/");
  if (i < 0) return ".";
  if (i === 0) return "/";
  return trimmed.slice(0, i);
}

/** The extension without its dot ("md" for "a/b.md"); empty when there is none. */
export function extname(path: string): string {
  const base = basename(path);
  const dot = base.lastIndexOf(".");
  return dot <= 0 ? "" : base.slice(dot + 1);
}

export type BaseDirectory =
  | "home"
  | "document"
  | "download"
  | "desktop"
  | "picture"
  | "audio"
  | "video"
  | "appData"
  | "appLocalData"
  | "appConfig"
  | "appCache"
  | "temp"
  | "resource";

const folders = new Map<BaseDirectory, Promise<string>>();

/** The folder on this desktop, joined with `sub` when given. */
export async function resolveDirectory(directory: BaseDirectory, sub = ""): Promise<string> {
  if (!isDesktopRuntime()) return rejectInBrowser<string>("系统目录");
  let dir = folders.get(directory);
  if (!dir) {
    dir = invoke<string>("plugin:path|resolve_directory", { directory });
    dir.catch(() => folders.delete(directory));
    folders.set(directory, dir);
  }
  return sub ? join(await dir, sub) : dir;
}

/** An absolute path from the parts: a later absolute part replaces the earlier ones. */
export async function resolve(...parts: string[]): Promise<string> {
  let out = "";
  for (const p of parts) out = isAbsolute(p) ? p : out === "" ? p : `${out}/${p}`;
  if (isAbsolute(out)) return normalize(out);
  if (!isDesktopRuntime()) return rejectInBrowser<string>("路径解析");
  return invoke<string>("plugin:path|resolve", { paths: parts });
}

export const homeDir = () => resolveDirectory("home");
export const documentDir = () => resolveDirectory("document");
export const downloadDir = () => resolveDirectory("download");
export const desktopDir = () => resolveDirectory("desktop");
export const appDataDir = () => resolveDirectory("appData");
export const appLocalDataDir = () => resolveDirectory("appLocalData");
export const appConfigDir = () => resolveDirectory("appConfig");
export const appCacheDir = () => resolveDirectory("appCache");
export const tempDir = () => resolveDirectory("temp");
export const resourceDir = () => resolveDirectory("resource");

/** Forgets remembered folders (tests). */
export function __resetPathCache(): void {
  folders.clear();
}
