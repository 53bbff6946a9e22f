// The save routine every feature uses: native save dialog, host fallback folder, browser download.
export {
  DIALOG_CANCEL_MS,
  DOWNLOAD_FILTER,
  blobToBytes,
  downloadBlob,
  downloadFile,
  extensionOf,
  revealExportFile,
  saveExportBytes,
  saveExportText,
  type SaveResult,
} from "./saveRoutine";
export { cutAtCodePoint, safeFileName } from "./safeFileName";
export { rasterizeSvg } from "./rasterize";
