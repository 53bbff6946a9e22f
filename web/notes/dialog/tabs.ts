// The dialog's tabs: general formats, Obsidian, Notion and platform templates.
import { lazy, type ComponentType } from "react";
import type { LexiconEntry } from "../../creator/compliance/types";
import type { AnnotationExport, ExportScope } from "../annotations/collect";
import { BasicTab } from "./BasicTab";

export type ExportTabKey = "basic" | "obsidian" | "notion" | "platform";

export interface ExportTabProps {
  scope: ExportScope;
  annotations: AnnotationExport;
  bookId?: string;
  initialPlatform: string;
  /** Picks the phrase a digest card sets off in its reflection (the creator tools' pick). */
  pickEmphasis?: (note: string) => string;
  /** The cloud's extra compliance words, once fetched (empty until then or when there are none). */
  cloudWords?: readonly LexiconEntry[];
  onClose(): void;
}

export interface ExportTabDef {
  key: ExportTabKey;
  label: string;
  Content: ComponentType<ExportTabProps>;
}

// Every tab but the first loads when it is first opened (the share images draw with the card renderers
// and zip with fflate), so the page's start carries none of them.
const ObsidianTab = lazy(() => import("./ObsidianTab").then((m) => ({ default: m.ObsidianTab })));
const NotionTab = lazy(() => import("./NotionTab").then((m) => ({ default: m.NotionTab })));
const PlatformTab = lazy(() => import("./PlatformTab").then((m) => ({ default: m.PlatformTab })));

export const EXPORT_TABS: readonly ExportTabDef[] = [
  { key: "basic", label: "通用格式", Content: BasicTab },
  { key: "obsidian", label: "Obsidian", Content: ObsidianTab },
  { key: "notion", label: "Notion", Content: NotionTab },
  { key: "platform", label: "平台模板", Content: PlatformTab },
];
