// What the bookshelf reaches outside itself. The app wires the real store, file store, host and
// import; tests hand in fakes through the same context.
import { createContext, useContext } from "react";
import type { ImportFile } from "../import/batch";
import type { ImportProgress } from "../import/progress";
import type { BookMeta } from "../types";
import type { HealthDeps, ShelfProgress } from "./shelfLogic";

export interface StorageWarning {
  warn: boolean;
  text: string;
  usage: number;
}

export interface ShelfServices {
  listBooks(): BookMeta[];
  getProgress(bookId: string): ShelfProgress | undefined | null;
  listProgress(): ShelfProgress[];
  removeBook(id: string): unknown;
  removeFile(ref: string, bookId: string): Promise<unknown> | unknown;
  queueBookDeletes(book: BookMeta): unknown;
  health: HealthDeps;
  checkStorageWarning(): Promise<StorageWarning>;
  cleanupOrphans(): Promise<number> | number;
  openImportDialog(): Promise<number>;
  importFiles(files: ImportFile[]): Promise<number>;
  /** Imports files by their paths on the desktop (files dropped on the window arrive that way). */
  importPaths(paths: string[]): Promise<number>;
  onImportProgress(listener: (p: ImportProgress) => void): () => void;
  confirm(message: string): boolean;
}

let defaults: (() => ShelfServices) | null = null;

/** Registers the app's real services (called once by the library's wiring). */
export function setDefaultShelfServices(make: () => ShelfServices): void {
  defaults = make;
  cached = null;
}

let cached: ShelfServices | null = null;
function defaultServices(): ShelfServices {
  if (!cached) {
    if (!defaults) throw new Error("bookshelf services are not wired");
    cached = defaults();
  }
  return cached;
}

export const ShelfServicesContext = createContext<ShelfServices | null>(null);

export function useShelfServices(): ShelfServices {
  return useContext(ShelfServicesContext) ?? defaultServices();
}
