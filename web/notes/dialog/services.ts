// What the dialog needs from the rest of the page, bound to the live repository by default and
// replaceable in tests.
import { repo, saveEverythingNow } from "../../store";
import type { AnnotationRepo } from "../annotations/collect";
import type { BackupRepo } from "../backup/backup";

export interface ExportServices {
  repo: AnnotationRepo & BackupRepo;
  /** Resolves once every change is written out (a reload must not come earlier). */
  persist(): Promise<void>;
  reload(): void;
  confirm(text: string): boolean;
}

export const defaultExportServices: ExportServices = {
  repo,
  persist: () => saveEverythingNow(),
  reload: () => window.location.reload(),
  confirm: (text) => window.confirm(text),
};
