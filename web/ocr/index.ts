// OCR in the page: the one-at-a-time queue over the host's OCR pipeline, the scan check after import, and
// the badge, install guide and progress toast.
import "./ocr.css";
import { isDesktopRuntime } from "../host/bridge";
import { createOcrTrigger, defaultTriggerDeps } from "./trigger";
import { startOcrWithConfirm } from "./ocrQueue";

export {
  enqueueOcr,
  startOcrWithConfirm,
  retryOcr,
  cancelOcr,
  useOcrState,
  useOcrActivity,
  useOcrProbe,
  getOcrOutputPath,
  getOcrProbe,
  getLastOcrJob,
  whenOcrReady,
} from "./ocrQueue";
export type { OcrJob, OcrJobState, OcrPhase } from "./queue";
export type { PdfScanProbe } from "./scanProbe";
export { checkPdfScannedLazily as checkPdfScanned } from "./trigger";
export { readScanFlag, writeScanFlag } from "./scanFlag";
export { scanFlagKey, GUIDE_DISMISSED_KEY } from "./messages";
export { sourcePath } from "./trigger";
export { OcrScanBadge } from "./OcrScanBadge";
export { OcrInstallGuide } from "./OcrInstallGuide";
export { OcrToast } from "./OcrToast";
export { ReaderOcrBadge, ocrSourceOf } from "./ReaderOcr";

/** The scan check after each import (the batch import calls it without waiting). */
export const triggerOcrAfterImport = createOcrTrigger({ ...defaultTriggerDeps, isDesktop: isDesktopRuntime, startOcrWithConfirm });
