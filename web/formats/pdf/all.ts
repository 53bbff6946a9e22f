// PDF books for code that loads them on demand: the shared opener, the fixed-layout document, its reflowed
// reading, and their pure parts. (The format module the registry lists is `index.ts`.)
export { PdfBook } from "./PdfBook";
export { PdfReflowBook, type ReflowSource } from "./reflow/PdfReflowBook";
export { PdfOpenError, pdfSizeText, type PdfOpenErrorKind } from "./errors";
export { openPdfDocument, pdfRuntime, setPdfRuntime, type PdfRuntime, type PdfLib } from "./opener";
export { pdfDarkFor, recolourDark } from "./dark";
export type { PdfPageGeom, PdfTextItem } from "./geometry";
export { readAnnotations, parsePdfDate, READ_ANNOTATION_KINDS, type PdfAnnotation } from "./annotations";
export { importPdfAnnotations, annotationKindSummary, nearestHighlightColor, type AnnotationMark, type AnnotationColor, type PdfAnnotationImport, type PageGeomLookup } from "./annotationImport";
