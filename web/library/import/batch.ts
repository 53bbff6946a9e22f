// Turns the user's choice of files into library books, strictly one after another, and tells the
// user about the failures they can act on.
import type { BookMeta, BookRepo } from "../types";
import { bookIdOf, classifyImportError, importErrorCode } from "./classify";
import { baseName, formatFromName, isPackageName } from "./formats";
import { isLargeImport } from "./limits";
import {
  BATCH_COUNTER,
  MSG_BATCH_NOTHING_SUPPORTED,
  MSG_NOT_A_PACKAGE,
  MSG_PACKAGE_IMPORT_UNAVAILABLE,
  importErrorMessage,
} from "./messages";
import type { ImportPipeline } from "./pipeline";
import { batchProgress, stepProgress, type ImportProgress, type ProgressBus } from "./progress";

/** A dropped or picked file: a Blob with a name. */
export type ImportFile = Blob & { name: string };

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

  /** Makes what the batch added durable before the caller shows it; a failed save is logged. */
  async function persistImported(count: number): Promise<void> {
    if (count === 0) return;
    try {
      await deps.persist();
    } catch (err) {
      console.error("[import] saving the imported books failed", err);
    }
  }

  async function importBookFiles(files: ImportFile[]): Promise<number> {
    const kept = files.filter((f) => formatFromName(f.name) !== null);
    if (kept.length === 0) {
      if (files.length > 0) deps.alert(MSG_BATCH_NOTHING_SUPPORTED);
      return 0;
    }
    const n = kept.length;
    let count = 0;
    let anyLarge = false;
    for (let i = 0; i < n; i++) {
      const file = kept[i];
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
        const id = bookIdOf(err);
        if (id) {
          try {
            await deps.repo.removeBook(id);
          } catch {
            // the row may already be gone
          }
        }
        reportImportFailure(file.name, file.size, err);
      }
      if (large) emit(batchProgress(i + 1, n));
    }
    await persistImported(count);
    if (anyLarge) {
      emit(stepProgress("done"));
      setTimeout(() => emit({ stage: "done", ratio: 1, text: "" }), DONE_CLEAR_MS);
    }
    return count;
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

  async function importFiles(files: ImportFile[]): Promise<number> {
    const packages = files.filter((f) => isPackageName(f.name));
    const books = files.filter((f) => !isPackageName(f.name));
    const pk = await importPackages(
      packages.map((f) => ({ name: f.name, size: f.size, bytes: async () => new Uint8Array(await f.arrayBuffer()) })),
    );
    const count = pk.count + (await importBookFiles(books));
    if (pk.reload) setTimeout(() => deps.reloadAfterPersist(), PACKAGE_RELOAD_MS);
    return count;
  }

  /** Desktop paths, one at a time; failures go to the console and the local log only. */
  async function importBookPaths(paths: string[]): Promise<number> {
    const packagePaths = paths.filter(isPackageName);
    const pk = await importPackages(
      packagePaths.map((p) => ({ name: baseName(p), size: 0, bytes: async () => new Uint8Array(await (await deps.readFile(p)).arrayBuffer()) })),
    );
    let count = pk.count;
    for (const path of paths) {
      if (isPackageName(path)) continue;
      try {
        const book = await deps.pipeline.importBookFromPath(path);
        count++;
        startOcrCheck(book, async () => new Uint8Array(await (await deps.readFile(book.sourceRef)).arrayBuffer()));
      } catch (err) {
        logImportError(path, 0, err);
      }
    }
    await persistImported(count - pk.count);
    if (pk.reload) setTimeout(() => deps.reloadAfterPersist(), PACKAGE_RELOAD_MS);
    return count;
  }

  return { importFiles, importBookFiles, importBookPaths, reportImportFailure, logImportError };
}

export type BatchImport = ReturnType<typeof createBatchImport>;
