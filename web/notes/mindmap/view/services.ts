// What the view needs from the AI and study tools. Until those tools are part of the page, the defaults
// say that AI is not ready and build maps only from the table of contents; tests pass their own.
import { createContext, createElement, useContext, type ReactNode } from "react";
import type { BookFullText, ChapterText } from "../../../formats";
import { tocSkeletonMindMap } from "../skeleton";
import type { MindMapDoc } from "../types";

/** The study tools fail with an error of this name when no model is ready; the view tells it apart by name. */
export const NO_MODEL_ERROR = "NoModelError";

export const isNoModelError = (e: unknown): boolean => e instanceof Error && e.name === NO_MODEL_ERROR;

const noModel = () => Object.assign(new Error("没有可用的 AI 模型"), { name: NO_MODEL_ERROR });

export interface AiMindMapResult {
  map: MindMapDoc;
  nodes: number;
  degraded: boolean;
}

export interface BookTypeState {
  cat: string;
  auto: string;
  tag: string;
  setTag(tag: string): void;
}

export interface MindMapServices {
  getBookAssets(bookId: string): unknown | null;
  assetsToMindMap(assets: unknown, title: string): MindMapDoc;
  useAnalysisVersion(bookId: string): number;
  tocSkeletonMindMap(title: string, chapters: ChapterText[]): MindMapDoc | null;
  generateAiMindMap(
    full: BookFullText,
    onProgress: (text: string, done: number, total: number) => void,
    category: string,
    onPartial: (map: MindMapDoc) => void,
  ): Promise<AiMindMapResult>;
  useBookType(bookId: string, full: BookFullText): BookTypeState;
  BookTypePicker(props: { tag: string; auto: string; onChange(tag: string): void; compact?: boolean }): ReactNode;
  /** The persona label of a book category. */
  persona(category: string): string;
  minNodes: number;
  aiReadiness(): { ready: boolean; reason: string };
  useAiReadinessVersion(): number;
  useDockStatus(): (text: string, percent: number) => void;
  nextFrame(): Promise<void>;
}

const noStatus = () => {};

export const offlineMindMapServices: MindMapServices = {
  getBookAssets: () => null,
  assetsToMindMap: (_assets, title) => ({ title, engine: "local-heuristic", generatedAt: Date.now(), root: { id: "root", text: title || "全书", kind: "root", children: [] } }),
  useAnalysisVersion: () => 0,
  tocSkeletonMindMap: (title, chapters) => tocSkeletonMindMap(title, chapters),
  generateAiMindMap: () => Promise.reject(noModel()),
  useBookType: () => ({ cat: "general", auto: "general", tag: "auto", setTag: () => {} }),
  BookTypePicker: () => null,
  persona: () => "通用",
  minNodes: 4,
  aiReadiness: () => ({ ready: false, reason: "未登录 Quillmar 账号，也没有配置模型" }),
  useAiReadinessVersion: () => 0,
  useDockStatus: () => noStatus,
  nextFrame: () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0))),
};

const ServicesContext = createContext<MindMapServices>(offlineMindMapServices);

export function MindMapServicesProvider(props: { services: MindMapServices; children: ReactNode }) {
  return createElement(ServicesContext.Provider, { value: props.services }, props.children);
}

export const useMindMapServices = () => useContext(ServicesContext);
