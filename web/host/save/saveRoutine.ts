// The one way the page saves a file. On the desktop: the native save dialog, then the file service's
// write, then the host's write command, and when the dialog route fails the host's fallback folder
// "Quillmar 导出". In a browser: a download.
import { failureText, isDesktopRuntime } from "../bridge";

export interface SaveResult {
  /** The bytes were written, or handed to the browser. */
  ok: boolean;
  /** The full path written (desktop), or the download's file name (browser). */
  target?: string;
  /** The file went to the fallback folder, or to a browser download. */
  fallback?: boolean;
  /** The user closed the save dialog without choosing. */
  canceled?: boolean;
  /** Why it failed; with ok and fallback, why the dialog route was left. */
  error?: string;
}

/** A dialog that answers "no path" sooner than this did not open; later, the user cancelled. */
export const DIALOG_CANCEL_MS = 300;
/** The filter label of `downloadFile`'s save dialog. */
export const DOWNLOAD_FILTER = "Quillmar 导出";

// The platform bridges load on first use, not at page start.
const platform = () => Promise.all([import("../dialog"), import("../fs"), import("../exportFiles")]);

/** Saves the bytes under a name the user confirms; never throws. */
export async function saveExportBytes(name: string, bytes: Uint8Array, filterLabel: string, ext: string): Promise<SaveResult> {
  if (!isDesktopRuntime()) return browserSave(name, bytes);
  let loaded: Awaited<ReturnType<typeof platform>>;
  try {
    loaded = await platform();
  } catch (e) {
    return { ok: false, error: "保存失败：" + failureText(e) };
  }
  const [dialog, fs, files] = loaded;
  let reason = "";
  const startedAt = Date.now();
  let path: string | null = null;
  try {
    path = await dialog.save({ defaultPath: name, filters: ext ? [{ name: filterLabel, extensions: [ext] }] : [] });
  } catch (e) {
    reason = failureText(e) || "保存对话框未能打开";
  }
  if (path) {
    try {
      await fs.writeFile(path, bytes);
      return { ok: true, target: path };
    } catch {
      try {
        return { ok: true, target: await files.writeExportFile(path, bytes) };
      } catch (e) {
        reason = failureText(e);
      }
    }
  } else if (!reason) {
    if (Date.now() - startedAt > DIALOG_CANCEL_MS) return { ok: false, canceled: true };
    reason = "保存对话框未能打开";
  }
  try {
    return { ok: true, target: await files.saveExportFallback(name, bytes), fallback: true, error: reason };
  } catch (e) {
    return { ok: false, error: "保存失败：" + (reason || failureText(e)) };
  }
}

/** The text as UTF-8 without a byte-order mark, saved with `saveExportBytes`. */
export function saveExportText(name: string, text: string, filterLabel: string, ext: string): Promise<SaveResult> {
  return saveExportBytes(name, new TextEncoder().encode(text), filterLabel, ext);
}

function clickDownload(url: string, name: string): void {
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.style.display = "none";
  document.body.appendChild(a);
  a.click();
  a.remove();
}

function browserSave(name: string, bytes: Uint8Array): SaveResult {
  try {
    const copy = new Uint8Array(bytes);
    const url = URL.createObjectURL(new Blob([copy], { type: "application/octet-stream" }));
    clickDownload(url, name);
    setTimeout(() => URL.revokeObjectURL(url), 2000);
    return { ok: true, target: name, fallback: true };
  } catch (e) {
    return { ok: false, error: failureText(e) };
  }
}

/** The Blob's content as bytes. */
export async function blobToBytes(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

/** The text after the last "." of a name; empty without a dot. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1);
}

/** Saves a Blob, text or bytes under the name; problems are only logged. */
export async function downloadFile(name: string, content: Blob | string | Uint8Array, mime: string): Promise<void> {
  if (isDesktopRuntime()) {
    try {
      const bytes =
        content instanceof Blob ? await blobToBytes(content) : typeof content === "string" ? new TextEncoder().encode(content) : content;
      const result = await saveExportBytes(name, bytes, DOWNLOAD_FILTER, extensionOf(name));
      if (!result.ok && !result.canceled) console.warn("[downloadFile] 保存未完成：", result.error);
      return;
    } catch (e) {
      console.warn("[downloadFile] 桌面端保存失败，改用浏览器下载：", e);
    }
  }
  try {
    const blob =
      content instanceof Blob
        ? content
        : new Blob([content as BlobPart], { type: typeof content === "string" ? `${mime};charset=utf-8` : mime });
    downloadBlob(name, blob);
  } catch (e) {
    console.warn("[downloadFile] 浏览器下载失败：", e);
  }
}

/** Hands a Blob to the page's own download through a temporary link: no save dialog, no fallback folder. */
export function downloadBlob(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  clickDownload(url, name);
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

/** Shows the saved file in its folder (desktop only); every failure is swallowed. */
export async function revealExportFile(path: string): Promise<void> {
  if (!isDesktopRuntime()) return;
  try {
    const { showExportFile } = await import("../exportFiles");
    await showExportFile(path);
  } catch {
    // a moved or deleted file, or no file manager: nothing to show
  }
}
