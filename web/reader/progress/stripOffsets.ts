// Where a strip view was scrolled to, kept per book in local storage: "<prefix>.<book id>" holds the
// rounded scroll top as decimal text.
export const STRIP_PREFIX = { comic: "qm.comicStrip", pdf: "qm.pdfScroll", other: "qm.strip" } as const;

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

function local(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The storage key of a book's strip position; `prefix` defaults to the plain strip prefix. */
export function stripScrollKey(bookId: string, prefix: string = STRIP_PREFIX.other): string {
  return `${prefix}.${bookId}`;
}

/** The stored offset; 0 when missing, empty, not a number or unreadable. */
export function readStripOffset(key: string, storage: Storage | null = local()): number {
  try {
    const raw = storage?.getItem(key);
    if (raw == null || raw.trim() === "") return 0;
    const n = Number(raw);
    return Number.isFinite(n) ? n : 0;
  } catch {
    return 0;
  }
}

/** Stores the offset rounded; failures (full or blocked storage) are ignored. */
export function writeStripOffset(key: string, top: number, storage: Storage | null = local()): void {
  if (!Number.isFinite(top)) return;
  try {
    storage?.setItem(key, String(Math.round(top)));
  } catch {
    // the position is only a convenience
  }
}
