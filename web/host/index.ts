// The page's interface to the desktop host: commands, events and the runtime test.
export {
  NOT_IN_DESKTOP,
  failureText,
  invoke,
  isCommandError,
  isDesktopRuntime,
  listen,
  onBeforeExit,
  type CommandError,
  type Failure,
  type HostEvent,
  type InvokeArgs,
  type InvokeOptions,
} from "./bridge";
export {
  BOOK_ERROR,
  bookMetadata,
  deleteBookLink,
  importBookFromPath,
  readBookBytes,
  type BookFileEntry,
} from "./books";
export {
  ocrClient,
  OCR_DESKTOP_ONLY,
  type OcrClient,
  type OcrProbe,
  type OcrStartRequest,
  type OcrEventHandlers,
} from "./ocr";
export { dragMayCarryFiles, droppedFilePaths } from "./droppedPaths";
