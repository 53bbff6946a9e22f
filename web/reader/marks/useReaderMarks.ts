// The open book's marks in the reader: the list (re-read after every change made here), the reported
// selection and what turns it into highlights, the note editor, page notes, deleting, recolouring and
// jumping to a mark.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BookDocument } from "../../formats";
import { repo, hasNote, type BookMeta, type Mark, type MarkColor } from "../../store";
import { queueMarkDelete } from "../../sync";
import { useEscapeLayer } from "../../ui/keys";
import { recordsNow } from "../bookRecords";
import { layerRank } from "../controls/layers";
import { copyText } from "./clipboard";
import { highlightMarks, markPage, pageNoteFor } from "./makeMarks";
import type { SelectionEngine, SelectionHandles, SelectionReport } from "./types";

export interface NoteEditorState {
  id: string;
  quote: string;
  text: string;
}

export interface ReaderMarksInput {
  book: BookMeta;
  doc: BookDocument | null;
  page: number;
  pageCount: number;
  /** Pointer input on the page selects text. */
  selectionMode: boolean;
  onJump(page: number): void;
  showToast(text: string): void;
}

export interface ReaderMarks {
  marks: Mark[];
  /** Reads the book's marks again (after a change made elsewhere, such as an annotation import). */
  reread(): void;
  noteCount: number;
  selection: SelectionReport;
  onSelection(report: SelectionReport): void;
  /** The counter the page views receive as `clearSelection`. */
  clearSignal: number;
  handles: SelectionHandles | null;
  dragHandle: SelectionEngine["dragHandle"] | null;
  onHandlesChange(handles: SelectionEngine["handles"], drag: SelectionEngine["dragHandle"]): void;
  paletteOpen: boolean;
  setPaletteOpen(open: boolean): void;
  editor: NoteEditorState | null;
  setEditorText(text: string): void;
  addHighlight(color: MarkColor, openNote?: boolean): void;
  copySelection(): void;
  /** The label of the note `addPageNote` would make for the current page. */
  pageNoteLabel: string;
  addPageNote(): void;
  openEditor(mark: Mark): void;
  closeEditor(): void;
  saveNote(id: string, text: string): void;
  deleteMark(id: string): void;
  recolor(id: string, color: MarkColor): void;
  pageOf(mark: Mark): number;
  jumpToMark(mark: Mark): void;
  dropSelection(): void;
}

export function useReaderMarks(a: ReaderMarksInput): ReaderMarks {
  const { book, doc, page, pageCount, onJump, showToast } = a;
  const bookId = book.id;
  const [read, setRead] = useState(() => ({ bookId, list: repo.listMarks(bookId) }));
  const reread = useCallback(() => setRead((kept) => recordsNow(kept, bookId, repo.listMarks(bookId))), [bookId]);
  useEffect(reread, [reread]);
  const marks = read.bookId === bookId ? read.list : repo.listMarks(bookId);

  const [selection, setSelection] = useState<SelectionReport>(null);
  const [clearSignal, setClearSignal] = useState(0);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [editor, setEditor] = useState<NoteEditorState | null>(null);
  const [handleState, setHandleState] = useState<{ handles: SelectionHandles | null; drag: SelectionEngine["dragHandle"] | null }>({ handles: null, drag: null });

  // a new book starts with nothing selected or being edited
  useEffect(() => {
    setSelection(null);
    setPaletteOpen(false);
    setEditor(null);
  }, [bookId, doc]);

  const onSelection = useCallback((report: SelectionReport) => {
    setSelection(report);
    // the palette belongs to the selection it was opened for
    if (!report) setPaletteOpen(false);
  }, []);

  const dropSelection = useCallback(() => {
    setSelection(null);
    setPaletteOpen(false);
    setClearSignal((n) => n + 1);
  }, []);

  const live = useRef({ selection, doc, page, editor });
  live.current = { selection, doc, page, editor };

  const addHighlight = useCallback(
    (color: MarkColor, openNote = false) => {
      const { selection: sel, doc: d } = live.current;
      if (!sel || !d) return;
      const made = highlightMarks(d, sel.span, { bookId, color, now: Date.now() });
      for (const m of made) repo.addMark(m);
      reread();
      dropSelection();
      if (openNote && made.length) setEditor({ id: made[0].id, quote: made[0].text, text: "" });
    },
    [bookId, reread, dropSelection],
  );

  const copySelection = useCallback(() => {
    const sel = live.current.selection;
    if (!sel) return;
    void copyText(sel.text);
    showToast("已复制选中文字");
    dropSelection();
  }, [showToast, dropSelection]);

  const pageNoteLabel = doc ? pageNoteFor(doc, bookId, page, 0).text : "";
  const addPageNote = useCallback(() => {
    const { doc: d, page: p } = live.current;
    if (!d) return;
    const note = pageNoteFor(d, bookId, p, Date.now());
    repo.addMark(note);
    reread();
    setEditor({ id: note.id, quote: note.text, text: "" });
  }, [bookId, reread]);

  const openEditor = useCallback((m: Mark) => setEditor({ id: m.id, quote: m.text, text: m.note }), []);
  const closeEditor = useCallback(() => setEditor(null), []);
  const setEditorText = useCallback((text: string) => setEditor((e) => (e ? { ...e, text } : e)), []);

  const saveNote = useCallback(
    (id: string, text: string) => {
      repo.updateMark(id, { note: text });
      reread();
      setEditor(null);
    },
    [reread],
  );

  const deleteMark = useCallback(
    (id: string) => {
      repo.removeMark(id);
      queueMarkDelete(id, bookId);
      reread();
      if (live.current.editor?.id === id) setEditor(null);
    },
    [bookId, reread],
  );

  const recolor = useCallback(
    (id: string, color: MarkColor) => {
      if (repo.getMark(id)?.color === color) return;
      repo.updateMark(id, { color });
      reread();
    },
    [reread],
  );

  const pageOf = useCallback((m: Mark) => markPage(doc, m, pageCount), [doc, pageCount]);
  const jumpToMark = useCallback((m: Mark) => onJump(markPage(live.current.doc, m, pageCount)), [onJump, pageCount]);

  const onHandlesChange = useCallback(
    (handles: SelectionEngine["handles"], drag: SelectionEngine["dragHandle"]) => setHandleState({ handles: (handles as SelectionHandles | null) ?? null, drag }),
    [],
  );

  // Escape drops a selection, in its turn among the reader's layers
  useEscapeLayer(selection !== null, dropSelection, layerRank("selection"));
  // …and closes the note editor, one turn before the selection
  useEscapeLayer(editor !== null, closeEditor, layerRank("editor"));

  return {
    marks,
    reread,
    noteCount: marks.filter(hasNote).length,
    selection: a.selectionMode ? selection : null,
    onSelection,
    clearSignal,
    handles: selection ? handleState.handles : null,
    dragHandle: handleState.drag,
    onHandlesChange,
    paletteOpen,
    setPaletteOpen,
    editor,
    setEditorText,
    addHighlight,
    copySelection,
    pageNoteLabel,
    addPageNote,
    openEditor,
    closeEditor,
    saveNote,
    deleteMark,
    recolor,
    pageOf,
    jumpToMark,
    dropSelection,
  };
}
