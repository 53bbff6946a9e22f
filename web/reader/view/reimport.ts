// Re-import from the error screen. The picked file is opened on trial first: a file that does not open is
// refused and the stored copy stays (it may be the only one).
import { bookRef, type BookMeta } from "../../store/records";
import type { OpenDeps } from "./openBook";

export interface ReimportDeps extends Pick<OpenDeps, "openDocument" | "listBooks" | "saveBooks"> {
  put(ref: string, blob: Blob): Promise<void>;
}

export type ReimportResult = { ok: true } | { ok: false; message: string };

export async function reimportBookFile(book: BookMeta, file: File, deps: ReimportDeps): Promise<ReimportResult> {
  try {
    const trial = await deps.openDocument(book.format, file, book.encoding, undefined);
    trial.destroy();
  } catch (err) {
    return { ok: false, message: err instanceof Error ? err.message : String(err) };
  }
  const ref = bookRef(book);
  try {
    await deps.put(ref, file);
  } catch (err) {
    return { ok: false, message: err instanceof Error ? err.message : String(err) };
  }
  const list = deps.listBooks();
  const at = list.findIndex((b) => b.id === book.id);
  if (at >= 0) {
    // a changed copy, never the record the open reader holds
    list[at] = { ...list[at], sourceRef: book.originRef ?? ref, size: file.size };
    deps.saveBooks(list);
  }
  return { ok: true };
}
