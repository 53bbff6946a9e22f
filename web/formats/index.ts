// The book formats' public surface: the document model, the format registry and the dispatcher, flow books
// and their layout, painting and measuring, and the text module.
export * from "./types";
export { openBookDocument, createDispatcher } from "./dispatch";
export { FORMATS, findFormat, formatModule, formatFromName, formatFromHead, detectFormat, IMPORT_EXTENSIONS, type BookFormat } from "./registry";
export { hasPdfHeader, isZipHeader, isRarArchive, describeFileHeader } from "./sniff";
export { flattenToc, countTocBranches, tocEntryPageIndex } from "./toc";
export { highlightHit } from "./highlight";
export { UnsupportedFormatError, LIMITS } from "./messages";
export { setPlatform, platform, type FormatsPlatform } from "./platform";
export { FlowBook, pagePadding } from "./flow/FlowBook";
export { detectHeadings } from "./flow/textOps";
export { TxtBook } from "./txt/TxtBook";
export { sniffEncoding, decodeText, normalizeTxt, classifyHeading, normalizePunctuation, buildTxtBook } from "./txt/text";
export { paginateBlocks, paginateAll, type PaginateJob } from "./paginate/paginator";
export { renderFlowPage } from "./paginate/painter";
export { layoutHitTest, layoutRangeRects, layoutSpanRects } from "./paginate/geometry";
export { READER_THEMES, themeOf, isDarkTheme, type ReaderTheme } from "./paginate/themes";
export { renderTask, taskOf, isRenderCancelled, RenderCancelled, type RenderTask } from "./renderTask";
export type { PageLayout, LayoutLine, LayoutImage, PaginateOptions, PaintOptions, PaginateResult } from "./paginate/layout";
export { makeMeasurer, glueBetween, lineHasGlue, textWidth, charOffsets } from "./linebreak/measure";
export { segmentWords } from "./linebreak/segment";
export { breakLines, applyKinsoku, type BrokenLine } from "./linebreak/breakLines";
export { PdfOpenError, pdfSizeText, notPdfMessage, type PdfOpenErrorKind } from "./pdf/errors";
export { pdfDarkFor } from "./pdf/dark";
