// The per-book scanned flag in local storage: "1" scanned, "0" not, anything else unknown.
import { scanFlagKey } from "./messages";

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** true, false, or null when unknown (nothing stored, another value, or storage failing). */
export function readScanFlag(bookId: string): boolean | null {
  try {
    const v = storage()?.getItem(scanFlagKey(bookId));
    return v === "1" ? true : v === "0" ? false : null;
  } catch {
    return null;
  }
}

export function writeScanFlag(bookId: string, scanned: boolean): void {
  try {
    storage()?.setItem(scanFlagKey(bookId), scanned ? "1" : "0");
  } catch {
    // the flag is a hint; the reader asks the document again
  }
}
