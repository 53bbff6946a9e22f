export type { BookFormat, BookMeta } from "./book";
export { bookRef } from "./book";
export type { ProgressRecord } from "./progress";
export type { Bookmark } from "./bookmark";
export type { Mark, MarkColor, HighlightColor, PageNoteInput } from "./mark";
export {
  HIGHLIGHT_COLORS,
  DEFAULT_MARK_COLOR,
  isMarkColor,
  markColor,
  hasNote,
  isPageNote,
  randomIdPart,
  markId,
  pdfAnnotationMarkId,
  chapterOfBlock,
  pageNoteText,
  makePageNote,
} from "./mark";
export type { ReadingSession } from "./readingSession";
export type { ReviewCard, ReviewCardKind, ReviewCardOrigin } from "./reviewCard";
export type { PlazaShare, PlazaShareKind, PlazaComment } from "./plazaShare";
export type { ReaderSettings, FlipMode, FitMode } from "./readerSettings";
export { READER_SETTINGS_DEFAULTS, DEFAULT_FONT_FAMILY, FORMER_DEFAULT_FONT_FAMILY } from "./readerSettings";
export { recordFault, knownFields, type RecordCollection } from "./shapes";
