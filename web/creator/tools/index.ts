// The creator tools panel and the quick studio; each loads with its first opening.
import { lazy } from "react";

export const CreatorToolsPanel = lazy(() => import("./CreatorToolsPanel").then((m) => ({ default: m.CreatorToolsPanel })));
export const QuickXhsStudio = lazy(() => import("./QuickXhsStudio").then((m) => ({ default: m.QuickXhsStudio })));
export type { CreatorToolsPanelProps } from "./CreatorToolsPanel";
export type { QuickXhsStudioProps } from "./QuickXhsStudio";
export type { QuickCopy } from "./quickKit";
