// AI and study tools.
export * from "./engines";
export * from "./external";
export * from "./panels/qa";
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
export * from "./dialogs";
export * from "./frames";
export * from "./domains";
export * from "./pipelines";
export * from "./style";
export * from "./cache";
export * from "./extract";
export * from "./text";
export * from "./cloud";
export * from "./loaders";
export * from "./profile";
export * from "./panels/cards";
export * from "./panels/batch";
export * from "./panels/knowledge";
export * from "./panels/mindmap";
export * from "./panels/analysis";
