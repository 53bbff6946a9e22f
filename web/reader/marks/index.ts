// Selection, highlights and notes in the reader.
export { useTextSelection, locatePoint } from "./useTextSelection";
export { paintMarksOverlay, marksOnPage, OverlayPainter, MARK_OVERLAY_COLOURS, HIT_OVERLAY_COLOUR, SELECTION_OVERLAY_COLOUR, type MarkRects } from "./overlay";
export { wordRangeAt, spanFromPoints, isWordChar, textOfSelection } from "./selectionText";
export { highlightMarks, pageNoteFor, markPage, rangesOfSpan } from "./makeMarks";
export { useReaderMarks, type ReaderMarks, type NoteEditorState } from "./useReaderMarks";
export { SelectionToolbar, toolbarPosition, PALETTE_HOLD_MS } from "./SelectionToolbar";
export { NoteEditor } from "./NoteEditor";
export { MarksPanel, EMPTY_MARKS_TEXT } from "./MarksPanel";
export { useMarkAiTools, themeInputs, type MarkAiTools } from "./useMarkAiTools";
export { SelectionHandles } from "./SelectionHandles";
export type { SelectionLayer, SelectionReport, LoupeSource, SelectionEngine, SelectionEngineOptions, UseSelectionEngine, ViewportPoint } from "./types";
