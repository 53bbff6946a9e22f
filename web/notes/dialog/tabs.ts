// The dialog's tabs. The general formats tab is always there; the Obsidian, Notion and platform tabs
// join this list as they are built.
import type { ComponentType } from "react";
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

export const EXPORT_TABS: readonly ExportTabDef[] = [{ key: "basic", label: "通用格式", Content: BasicTab }];
