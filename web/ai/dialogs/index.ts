// The reader's AI dialogs: a mark's quote card, the marks grouped by theme, the summary of a selection, and
// the full-text read that never fails.
export { QuoteCardDialog, quoteCardText, type QuoteCardDialogProps } from "./QuoteCardDialog";
export { MarkThemesDialog, type MarkThemesDialogProps } from "./MarkThemesDialog";
export { SummaryPopover, type SummaryPopoverProps } from "./SummaryPopover";
export { SAFE_FULL_TEXT_CHARS, safeFullText } from "./safeFullText";
