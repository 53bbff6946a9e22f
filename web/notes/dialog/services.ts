// What the dialog needs from the rest of the page, bound to the live repository by default and
// replaceable in tests.
import { repo, saveEverythingNow, type BookMeta } from "../../store";
import type { LintBlock } from "../../creator/lint/lintDocument";
import type { AnnotationRepo } from "../annotations/collect";
import type { BackupRepo } from "../backup/backup";

export interface ExportServices {
  repo: AnnotationRepo & BackupRepo;
  /** Resolves once every change is written out (a reload must not come earlier). */
  persist(): Promise<void>;
  reload(): void;
  confirm(text: string): boolean;
  /** A book's blocks for the document check; null when its text cannot be read. */
  loadBlocks(book: BookMeta): Promise<{ title: string; format: string; isScanned: boolean; blocks: LintBlock[] } | null>;
}

export const defaultExportServices: ExportServices = {
  repo,
  persist: () => saveEverythingNow(),
  reload: () => window.location.reload(),
  confirm: (text) => window.confirm(text),
  // the loaders open books with the format modules: loaded on the first check only
  loadBlocks: (book) => import("../../ai/loaders").then((m) => m.loadBookBlocks(book)),
};
