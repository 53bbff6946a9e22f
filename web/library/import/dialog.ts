// The import dialog: the native open dialog on the desktop, a hidden file input in a browser.
import { IMPORT_EXTENSIONS } from "./formats";
import { MSG_DIALOG_FAILED } from "./messages";
import type { ImportFile } from "./batch";

export interface NativeOpenOptions {
  multiple: boolean;
  filters: { name: string; extensions: string[] }[];
}

export interface DialogDeps {
  isDesktop(): boolean;
  /** The desktop's native open dialog: the chosen path(s), or null when nothing was chosen. */
  openNative?(opts: NativeOpenOptions): Promise<string | string[] | null>;
  importPaths(paths: string[]): Promise<number>;
  importFiles(files: ImportFile[]): Promise<number>;
  /** Called when files chosen after the dialog had already settled were imported. */
  onLateImport?(count: number): void;
}

export const IMPORT_ACCEPT = IMPORT_EXTENSIONS.map((e) => "." + e).join(",");
const FOCUS_GRACE_MS = 600;

let lingering: HTMLInputElement | null = null;

/**
 * Browser picker. Settles with the import's count on `change`, with 0 on `cancel`, or with 0 when the
 * window regains focus and neither came within 600 ms. A `change` that arrives after that (slow disks,
 * large selections) is still imported and reported through `onLateImport`; the input stays until then
 * or until the next picker replaces it.
 */
export function pickAndImportInBrowser(deps: Pick<DialogDeps, "importFiles" | "onLateImport">): Promise<number> {
  lingering?.remove();
  const input = document.createElement("input");
  input.type = "file";
  input.multiple = true;
  input.accept = IMPORT_ACCEPT;
  input.style.display = "none";
  input.dataset.testid = "import-input";
  document.body.appendChild(input);
  lingering = input;

  return new Promise<number>((resolve) => {
    let settled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const settle = (n: number) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      window.removeEventListener("focus", onFocus);
      resolve(n);
    };
    const dispose = () => {
      input.remove();
      if (lingering === input) lingering = null;
    };
    const onFocus = () => {
      clearTimeout(timer);
      timer = setTimeout(() => settle(0), FOCUS_GRACE_MS);
    };
    input.addEventListener("cancel", () => {
      dispose();
      settle(0);
    });
    input.addEventListener("change", () => {
      const files = Array.from(input.files ?? []);
      dispose();
      const late = settled;
      clearTimeout(timer);
      const work = files.length ? deps.importFiles(files).catch(() => 0) : Promise.resolve(0);
      if (!late) {
        // the picker closed with a choice; the focus timer must not win while the import runs
        window.removeEventListener("focus", onFocus);
        void work.then(settle);
      } else {
        void work.then((n) => n > 0 && deps.onLateImport?.(n));
      }
    });
    window.addEventListener("focus", onFocus);
    input.click();
  });
}

export function createImportDialog(deps: DialogDeps) {
  async function openImportDialog(): Promise<number> {
    if (deps.isDesktop() && deps.openNative) {
      try {
        const picked = await deps.openNative({
          multiple: true,
          filters: [{ name: "书籍", extensions: [...IMPORT_EXTENSIONS] }],
        });
        if (!picked || (Array.isArray(picked) && picked.length === 0)) return 0;
        return await deps.importPaths(Array.isArray(picked) ? picked : [picked]);
      } catch (err) {
        console.error(MSG_DIALOG_FAILED, err);
        return 0;
      }
    }
    try {
      return await pickAndImportInBrowser(deps);
    } catch (err) {
      console.error(MSG_DIALOG_FAILED, err);
      return 0;
    }
  }
  return { openImportDialog };
}
