// AI and study tools: so far the local offline engine and the reader's mark dialogs.
export {
  LOCAL_AI_ENGINE,
  groupMarksByKeyword,
  localSummary,
  makeQuoteCard,
  splitSentences,
  topKeywords,
  type MarkGroup,
  type QuoteCard,
} from "./local/engine";
export { QuoteCardDialog, quoteCardText, type QuoteCardDialogProps } from "./dialogs/QuoteCardDialog";
export { MarkThemesDialog, type MarkThemesDialogProps } from "./dialogs/MarkThemesDialog";
export * from "./dock";
