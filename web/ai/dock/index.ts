// The study dock: the AI panel beside the reader, its progress reporter and the AI Markdown downloads.
// The dock and its panels load when it first opens.
export { StudyDock } from "./lazyDock";
export type { StudyDockProps } from "./StudyDock";
export { useDockStatus, type DockReport } from "./progress";
export { downloadAiDocument, type DownloadOutcome } from "./downloads";
export { DOCK_TABS, isDockTab, type DockTabKey } from "./tabs";
