// The dialog's tabs: general formats and platform templates (share images so far); the Obsidian and
// Notion tabs join this list as they are built.
import { lazy, type ComponentType } from "react";
import type { AnnotationExport, ExportScope } from "../annotations/collect";
import { BasicTab } from "./BasicTab";

export type ExportTabKey = "basic" | "obsidian" | "notion" | "platform";

export interface ExportTabProps {
  scope: ExportScope;
  annotations: AnnotationExport;
  bookId?: string;
  initialPlatform: string;
  onClose(): void;
}

export interface ExportTabDef {
  key: ExportTabKey;
  label: string;
  Content: ComponentType<ExportTabProps>;
}

// The share images draw with the card renderers and zip with fflate: loaded when the tab is first opened.
const PlatformTab = lazy(() => import("./PlatformTab").then((m) => ({ default: m.PlatformTab })));

export const EXPORT_TABS: readonly ExportTabDef[] = [
  { key: "basic", label: "通用格式", Content: BasicTab },
  { key: "platform", label: "平台模板", Content: PlatformTab },
];
