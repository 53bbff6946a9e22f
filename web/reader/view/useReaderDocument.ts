// The open book's document: opening it (again after a re-import), its page count and whether its layout
// is complete, and the error that replaces the reader when it cannot be opened.
import { useEffect, useRef, useState } from "react";
import type { BookDocument } from "../../formats";
import { getFileStore } from "../../store/files";
import type { BookMeta } from "../../store";
import { mark } from "../perfMarks";
import { openReaderBook, settleReaderBook } from "./openBook";
import { defaultOpenDeps } from "./openDeps";
import { reimportBookFile } from "./reimport";

/** How many times a book whose file changed while it was read is opened again by itself. */
const CHANGE_REOPENS = 2;

export interface ReaderDocument {
  doc: BookDocument | null;
  ready: boolean;
  error: string | null;
  setError(message: string): void;
  scanned: boolean;
  pageCount: number;
  setPageCount(count: number): void;
  layoutComplete: boolean;
  setLayoutComplete(complete: boolean): void;
  /** Changes at every opening (a new book, or the same one again after a re-import or a change of its file). */
  openKey: string;
  reimporting: boolean;
  reimport(file: File): Promise<void>;
}

export function useReaderDocument(book: BookMeta, showToast: (text: string) => void): ReaderDocument {
  const [doc, setDoc] = useState<BookDocument | null>(null);
  const [ready, setReady] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [scanned, setScanned] = useState(false);
  const [pageCount, setPageCount] = useState(0);
  const [layoutComplete, setLayoutComplete] = useState(false);
  // bumped to open the same book again (a re-import; its file changed while it was being read)
  const [reopens, setReopens] = useState(0);
  const changeReopens = useRef(0);
  const [reimporting, setReimporting] = useState(false);
  // bumped when a document's late details (a PDF's title and scan state) arrive, to show them
  const [, setSettled] = useState(0);
  const openKey = [book.id, book.title, book.encoding, book.sourceRef, reopens].join("\u0000");

  // another book gets its own reopens (this runs before the opening below)
  useEffect(() => {
    changeReopens.current = 0;
  }, [book.id]);

  useEffect(() => {
    let current = true;
    setReady(false);
    setError(null);
    setPageCount(0);
    setDoc(null);
    setLayoutComplete(false);
    let opened: BookDocument | null = null;
    const deps = defaultOpenDeps();
    void openReaderBook(book, deps, () => current).then((out) => {
      if (out.kind === "stale") return;
      if (out.kind === "error") {
        setError(out.message);
        return;
      }
      opened = out.doc;
      mark("qm:doc:loaded");
      setScanned(out.scanned);
      setDoc(out.doc);
      setPageCount(out.doc.pageCount);
      setLayoutComplete(!("partial" in out.doc));
      setReady(true);
      // a file that changed while it was read in parts gave a book that stops after its first part: it is
      // opened again from scratch (twice at most: a file rewritten all the time keeps the book that says so)
      void out.doc.changed?.then(() => {
        if (current && changeReopens.current < CHANGE_REOPENS) {
          changeReopens.current++;
          setReopens((n) => n + 1);
        }
      });
      void settleReaderBook(book, out.doc, deps, () => current).then((late) => {
        if (late === null) return;
        setScanned(late);
        setSettled((n) => n + 1);
      });
    });
    return () => {
      current = false;
      opened?.destroy();
    };
    // The opening depends on these fields only; other changes of the record (a new page count) do not reopen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [openKey]);

  const reimport = async (file: File) => {
    setReimporting(true);
    const out = await reimportBookFile(book, file, {
      ...defaultOpenDeps(),
      put: (ref, blob) => getFileStore().put(ref, blob),
    });
    setReimporting(false);
    if (out.ok) setReopens((n) => n + 1);
    else showToast(out.message);
  };

  return { doc, ready, error, setError, scanned, pageCount, setPageCount, layoutComplete, setLayoutComplete, openKey, reimporting, reimport };
}
