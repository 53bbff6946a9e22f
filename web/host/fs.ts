// File reads and writes through the host (plugin "fs"), limited to the folders the application
// grants (home, documents, downloads, desktop, its data folder; hidden folders excluded) and to
// files chosen in this session's save dialog. Failures reject with the host's text, e.g.
// "forbidden path: /etc/passwd". In a browser every call rejects.
import { invoke, isDesktopRuntime } from "./bridge";
import { rejectInBrowser } from "./unavailable";

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface WriteOptions {
  /** Add to the end instead of replacing the file. */
  append?: boolean;
  /** Create the file when missing (default true). */
  create?: boolean;
}

const SERVICE = "文件读写";

function call<T>(command: string, args: Record<string, unknown>): Promise<T> {
  if (!isDesktopRuntime()) return rejectInBrowser<T>(SERVICE);
  return invoke<T>(`plugin:fs|${command}`, args);
}

function toBytes(reply: ArrayBuffer | Uint8Array | number[]): Uint8Array {
  if (reply instanceof Uint8Array) return reply;
  if (reply instanceof ArrayBuffer) return new Uint8Array(reply);
  return Uint8Array.from(reply);
}

export function exists(path: string): Promise<boolean> {
  return call<boolean>("exists", { path });
}

export async function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  await call<null>("mkdir", { path, options });
}

export function readDir(path: string): Promise<DirEntry[]> {
  return call<DirEntry[]>("read_dir", { path });
}

export async function readFile(path: string): Promise<Uint8Array> {
  return toBytes(await call<ArrayBuffer>("read_file", { path }));
}

/** The file decoded as UTF-8 (invalid sequences become U+FFFD). */
export async function readTextFile(path: string): Promise<string> {
  return new TextDecoder().decode(toBytes(await call<ArrayBuffer>("read_text_file", { path })));
}

/** Writes the bytes; the host replaces the file in one step (no half-written file). */
export async function writeFile(path: string, data: Uint8Array | ArrayBuffer, options: WriteOptions = {}): Promise<void> {
  const bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
  await call<null>("write_file", { path, data: Array.from(bytes), options });
}

export async function writeTextFile(path: string, contents: string, options: WriteOptions = {}): Promise<void> {
  await call<null>("write_text_file", { path, contents, options });
}
