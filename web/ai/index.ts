// AI and study tools.
export * from "./engines";
export * from "./external";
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
export * from "./frames";
export * from "./domains";
export * from "./pipelines";
export * from "./style";
