// The reader: the view of one open book and the services other parts of the app use.
export { ReaderView, type ReaderViewProps, type StudyTask } from "./view/ReaderView";
export { warmReader } from "./view/warmUp";
export { startReadingBook } from "./view/openDeps";
export { detectEnvironment, isMobileEnvironment, isPhoneLike, isIosDevice, useMobileWatch } from "./env/environment";
