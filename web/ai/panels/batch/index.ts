// The batch analysis panel; it loads with its first opening.
import { lazy } from "react";

export const BatchAnalysisPanel = lazy(() => import("./BatchAnalysisPanel").then((m) => ({ default: m.BatchAnalysisPanel })));
export type { BatchAnalysisPanelProps } from "./BatchAnalysisPanel";
