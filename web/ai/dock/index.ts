// The study dock: the AI panel beside the reader, its progress reporter and the AI Markdown downloads.
// The dock and its panels load when it first opens.
import { lazy } from "react";

export const StudyDock = lazy(() => import("./StudyDock").then((m) => ({ default: m.StudyDock })));
export type { StudyDockProps } from "./StudyDock";
export { useDockStatus, type DockReport } from "./progress";
export { downloadAiDocument, type DownloadOutcome } from "./downloads";
export { DOCK_TABS, isDockTab, type DockTabKey } from "./tabs";
