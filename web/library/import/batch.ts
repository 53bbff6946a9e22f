// Turns the user's choice of files into library books, strictly one after another, and tells the
// user about the failures they can act on.
import type { BookMeta, BookRepo } from "../types";
import { bookIdOf, classifyImportError, importErrorCode } from "./classify";
import { baseName, formatFromName, isPackageName } from "./formats";
import { isLargeImport, MAX_IMPORT_BYTES } from "./limits";
import {
  BATCH_COUNTER,
  MSG_BATCH_NOTHING_SUPPORTED,
  MSG_BATCH_SKIPPED,
  MSG_EMPTY_FILE,
  MSG_NOT_A_REGULAR_FILE,
  MSG_TOO_LARGE,
  MSG_UNSUPPORTED_FORMAT,
  MSG_NOT_A_PACKAGE,
  MSG_PACKAGE_IMPORT_UNAVAILABLE,
  importErrorMessage,
} from "./messages";
import type { ImportPipeline } from "./pipeline";
import { batchProgress, stepProgress, type ImportProgress, type ProgressBus } from "./progress";

/** A dropped or picked file: a Blob with a name. */
export type ImportFile = Blob & { name: string };

/** A file a batch did not import, with the reason in the user's words. */
export interface SkippedFile {
  name: string;
  reason: string;
}

/** What a batch did: how many books came in, and every file that did not with its reason. */
export interface BatchResult {
  count: number;
  skipped: SkippedFile[];
}

/** Host error codes of a path that is no importable file (web/host/books.ts). */
const NOT_A_FILE = 10004;
const TOO_LARGE = 10002;

/** Why a picked or dropped file is refused before anything is written, or null when it may go ahead. */
async function refusal(file: ImportFile): Promise<string | null> {
  if (file.size > MAX_IMPORT_BYTES) return MSG_TOO_LARGE;
  try {
    // a dropped folder (and anything else that is not a plain file) cannot be read at all
    await file.slice(0, 1).arrayBuffer();
  } catch {
    return MSG_NOT_A_REGULAR_FILE;
  }
  return file.size === 0 ? MSG_EMPTY_FILE : null;
}

/** The reason a failed path import is listed for the user, or null for failures that are only logged. */
function pathRefusal(err: unknown): string | null {
  const code = (err as { code?: unknown } | null)?.code;
  if (code === NOT_A_FILE) return MSG_NOT_A_REGULAR_FILE;
  if (code === TOO_LARGE) return MSG_TOO_LARGE;
  if (err instanceof Error && err.message === MSG_EMPTY_FILE) return MSG_EMPTY_FILE;
  return null;
}

function errorReason(err: unknown): string {
  if (err instanceof Error) return err.message;
  const message = (err as { message?: unknown } | null)?.message;
  return typeof message === "string" ? message : String(err);
}

/** Single-book package import, present once packages can be read. */
export interface PackageImport {
  readBookPackage(bytes: Uint8Array): Promise<unknown | null> | unknown | null;
  importBookPackage(pkg: unknown): Promise<unknown>;
}

export interface BatchDeps {
  pipeline: Pick<ImportPipeline, "importBookFile" | "importBookFromPath">;
  repo: Pick<BookRepo, "removeBook">;
  bus: ProgressBus;
  formatSize(bytes: number): string;
  alert(message: string): void;
  logImportFailure(file: string, size: number, format: string, code: string): void;
  /** Reads a desktop file by path (the desktop file store). */
  readFile(ref: string): Promise<Blob>;
  /** Background scan check after a successful import. */
  triggerOcrAfterImport?(book: BookMeta, file: Blob | Uint8Array): Promise<unknown> | unknown;
  packages?: PackageImport;
  /** Persists the database, then reloads the page. */
  reloadAfterPersist(): void;
  /**
   * Saves the records now; an import settles only after it, so a book the shelf shows survives a reload or a
   * quit that follows at once.
   */
  persist(): Promise<void>;
}

const DONE_CLEAR_MS = 1200;
const PACKAGE_RELOAD_MS = 600;

export function createBatchImport(deps: BatchDeps) {
  const emit = (p: ImportProgress) => deps.bus.emit(p);

  function logImportError(name: string, size: number, err: unknown): void {
    console.error("导入失败", name, err);
    deps.logImportFailure(name, size, formatFromName(name) ?? "unknown", importErrorCode(err));
  }

  function reportImportFailure(name: string, size: number, err: unknown): void {
    const cls = classifyImportError(err, size);
    console.error(`[导入失败/${cls}]`, name, err);
    deps.logImportFailure(name, size, formatFromName(name) ?? "unknown", cls);
    if (cls === "out-of-memory" || cls === "quota" || cls === "corrupt") {
      deps.alert(importErrorMessage(cls, name, deps.formatSize(size)));
    } else {
      logImportError(name, size, err);
    }
  }

  function startOcrCheck(book: BookMeta, file: () => Promise<Blob | Uint8Array>): void {
    const trigger = deps.triggerOcrAfterImport;
    if (!trigger) return;
    void (async () => {
      try {
        await trigger(book, await file());
      } catch {
        // the scan check is a courtesy; the import already succeeded
      }
    })();
  }

  /** A failed import leaves no row behind: the error names the row it had written. */
  async function dropHalfWrittenRow(err: unknown): Promise<void> {
    const id = bookIdOf(err);
    if (!id) return;
    try {
      await deps.repo.removeBook(id);
    } catch {
      // the row may already be gone
    }
  }

  /** Makes what the batch added durable before the caller shows it; a failed save is logged. */
  async function persistImported(count: number): Promise<void> {
    if (count === 0) return;
    try {
      await deps.persist();
    } catch (err) {
      console.error("[import] saving the imported books failed", err);
    }
  }

  /** Tells the user, in one message, about the files that were refused and got no message of their own. */
  function reportRefused(refused: SkippedFile[]): void {
    if (refused.length > 0) deps.alert(MSG_BATCH_SKIPPED(refused));
  }

  async function importBookFiles(files: ImportFile[]): Promise<BatchResult> {
    const skipped: SkippedFile[] = [];
    const refused: SkippedFile[] = [];
    const kept: ImportFile[] = [];
    for (const f of files) {
      if (formatFromName(f.name) !== null) kept.push(f);
      else if ((await refusal(f)) === MSG_NOT_A_REGULAR_FILE) refused.push({ name: f.name, reason: MSG_NOT_A_REGULAR_FILE });
      else skipped.push({ name: f.name, reason: MSG_UNSUPPORTED_FORMAT(f.name) });
    }
    if (kept.length === 0) {
      if (refused.length > 0) reportRefused(refused);
      else if (files.length > 0) deps.alert(MSG_BATCH_NOTHING_SUPPORTED);
      return { count: 0, skipped: [...refused, ...skipped] };
    }
    const n = kept.length;
    let count = 0;
    let anyLarge = false;
    for (let i = 0; i < n; i++) {
      const file = kept[i];
      const reason = await refusal(file);
      if (reason) {
        refused.push({ name: file.name, reason });
        deps.logImportFailure(file.name, file.size, formatFromName(file.name) ?? "unknown", "refused");
        continue;
      }
      const large = isLargeImport(file.size);
      anyLarge ||= large;
      if (large) emit(batchProgress(i, n));
      const counter = n > 1 ? BATCH_COUNTER(i + 1, n) : "";
      const onProgress = large ? (p: ImportProgress) => emit({ ...p, text: p.text + counter }) : undefined;
      try {
        const book = await deps.pipeline.importBookFile(file.name, file, undefined, onProgress);
        count++;
        startOcrCheck(book, async () => file);
      } catch (err) {
        await dropHalfWrittenRow(err);
        skipped.push({ name: file.name, reason: errorReason(err) });
        reportImportFailure(file.name, file.size, err);
      }
      if (large) emit(batchProgress(i + 1, n));
    }
    await persistImported(count);
    reportRefused(refused);
    if (anyLarge) {
      emit(stepProgress("done"));
      setTimeout(() => emit({ stage: "done", ratio: 1, text: "" }), DONE_CLEAR_MS);
    }
    return { count, skipped: [...refused, ...skipped] };
  }

  /** One package's bytes into the library; false when it was refused with a message. */
  async function importPackageBytes(name: string, bytes: Uint8Array): Promise<boolean> {
    if (!deps.packages) {
      deps.alert(MSG_PACKAGE_IMPORT_UNAVAILABLE(name));
      return false;
    }
    const pkg = await deps.packages.readBookPackage(bytes);
    if (!pkg) {
      deps.alert(MSG_NOT_A_PACKAGE(name));
      return false;
    }
    await deps.packages.importBookPackage(pkg);
    return true;
  }

  async function importPackages(items: { name: string; size: number; bytes: () => Promise<Uint8Array> }[]) {
    let count = 0;
    for (const item of items) {
      try {
        if (await importPackageBytes(item.name, await item.bytes())) count++;
      } catch (err) {
        logImportError(item.name, item.size, err);
      }
    }
    // Packages write many tables at once; the page starts afresh once they are safely persisted.
    if (items.length > 0 && deps.packages) return { count, reload: true };
    return { count, reload: false };
  }

  /** Picked or dropped files: packages first, then books; the result lists every file left out. */
  async function importFilesResult(files: ImportFile[]): Promise<BatchResult> {
    const packages = files.filter((f) => isPackageName(f.name));
    const books = files.filter((f) => !isPackageName(f.name));
    const pk = await importPackages(
      packages.map((f) => ({ name: f.name, size: f.size, bytes: async () => new Uint8Array(await f.arrayBuffer()) })),
    );
    const result = await importBookFiles(books);
    if (pk.reload) setTimeout(() => deps.reloadAfterPersist(), PACKAGE_RELOAD_MS);
    return { count: pk.count + result.count, skipped: result.skipped };
  }

  async function importFiles(files: ImportFile[]): Promise<number> {
    return (await importFilesResult(files)).count;
  }

  /**
   * Desktop paths, one at a time. Paths that are no importable file (a folder, a pipe, a device, an empty or
   * too large file) are named to the user in one message; other failures go to the console and the local log.
   */
  async function importPathsResult(paths: string[]): Promise<BatchResult> {
    const packagePaths = paths.filter(isPackageName);
    const pk = await importPackages(
      packagePaths.map((p) => ({ name: baseName(p), size: 0, bytes: async () => new Uint8Array(await (await deps.readFile(p)).arrayBuffer()) })),
    );
    let count = 0;
    const skipped: SkippedFile[] = [];
    const refused: SkippedFile[] = [];
    for (const path of paths) {
      if (isPackageName(path)) continue;
      try {
        const book = await deps.pipeline.importBookFromPath(path);
        count++;
        startOcrCheck(book, async () => new Uint8Array(await (await deps.readFile(book.sourceRef)).arrayBuffer()));
      } catch (err) {
        const reason = pathRefusal(err);
        if (reason) refused.push({ name: path, reason });
        else skipped.push({ name: path, reason: errorReason(err) });
        logImportError(path, 0, err);
      }
    }
    await persistImported(count);
    reportRefused(refused);
    if (pk.reload) setTimeout(() => deps.reloadAfterPersist(), PACKAGE_RELOAD_MS);
    return { count: pk.count + count, skipped: [...refused, ...skipped] };
  }

  async function importBookPaths(paths: string[]): Promise<number> {
    return (await importPathsResult(paths)).count;
  }

  /**
   * One book that arrived as bytes from elsewhere (a bookstore download): the same refusals and checks as a
   * picked file, the half-written row dropped on failure, saved before it resolves. Fails with the reason.
   */
  async function importBookBlob(name: string, blob: Blob, format?: BookMeta["format"]): Promise<BookMeta> {
    const reason = await refusal(blob as ImportFile);
    if (reason) throw new Error(reason);
    try {
      const book = await deps.pipeline.importBookFile(name, blob, format);
      await persistImported(1);
      startOcrCheck(book, async () => blob);
      return book;
    } catch (err) {
      await dropHalfWrittenRow(err);
      logImportError(name, blob.size, err);
      throw err;
    }
  }

  return { importFiles, importFilesResult, importBookFiles, importBookBlob, importBookPaths, importPathsResult, reportImportFailure, logImportError };
}

export type BatchImport = ReturnType<typeof createBatchImport>;
