// The learning report and the cross-book comparison load on first use, with the study tools they need.
import { lazy } from "react";

export const LearningReportView = lazy(() => import("./report/LearningReportView").then((m) => ({ default: m.LearningReportView })));
export const CrossBookView = lazy(() => import("./compare/CrossBookView").then((m) => ({ default: m.CrossBookView })));
export type { LearningReportViewProps } from "./report/LearningReportView";
export type { CrossBookViewProps } from "./compare/CrossBookView";
