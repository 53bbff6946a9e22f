// Size limits of the page-side import, in bytes (1 MiB = 1,048,576).

const MiB = 1024 * 1024;

/** Only files strictly larger than this report progress to the user. */
export const LARGE_IMPORT_BYTES = 20 * MiB;
/** Embedded covers of EPUB and MOBI books (and of comics imported by path) are read up to this size. */
export const COVER_SCAN_MAX_BYTES = 80 * MiB;
/** The PDF metadata probe after an import runs up to this size. */
export const PDF_PROBE_MAX_BYTES = 120 * MiB;
/** An unclassified failure of a larger file counts as running out of memory. */
export const OOM_SIZE_BYTES = 200 * MiB;
/** Files above this size are refused before anything is written (the host refuses them too). */
export const MAX_IMPORT_BYTES = 200 * MiB;

export function isLargeImport(size: number): boolean {
  return size > LARGE_IMPORT_BYTES;
}
