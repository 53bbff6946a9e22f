// Importing a PDF's own annotations as marks: the marks panel mounts the area for PDF books.
export { AnnotationImportArea } from "./AnnotationImportArea";
export { useAnnotationImport, asAnnotationSource, type AnnotationImport, type AnnotationSource } from "./useAnnotationImport";
export { planAnnotationWrite, type AnnotationWrite } from "./plan";
