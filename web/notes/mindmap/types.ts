// The mind-map document shared by the builders, the view and the file writers.

export type MindMapEngine = "manual" | "local-heuristic" | "llm";

/** Known kinds; any other value is drawn in the default colours. */
export type MindMapKind = "root" | "chapter" | "concept" | "relation" | "example" | "emphasis" | "custom";

export interface MindMapRef {
  /** Block index, or the 0-based page index of a PDF. */
  blockIdx?: number;
  chapter?: string;
}

export interface MindMapNode {
  id: string;
  text: string;
  kind: MindMapKind | string;
  children: MindMapNode[];
  note?: string;
  collapsed?: boolean;
  ref?: MindMapRef;
  /** 0 … 1. */
  confidence?: number;
}

export interface MindMapDoc {
  title: string;
  engine: MindMapEngine | string;
  /** Milliseconds since 1970; 0 for a new empty map. */
  generatedAt: number;
  root: MindMapNode;
}

export interface LayoutOptions {
  fontSize: number;
  lineHeight: number;
  padX: number;
  padY: number;
  gapX: number;
  gapY: number;
  maxTextWidth: number;
  balanced: boolean;
}

export interface LaidOutNode {
  id: string;
  text: string;
  lines: string[];
  kind: string;
  /** The root is 1. */
  depth: number;
  /** Left edge. */
  x: number;
  /** Vertical centre. */
  y: number;
  w: number;
  h: number;
  /** Where the node's children grow. */
  side: "right" | "left";
  parentId: string | null;
  hasChildren: boolean;
  /** Direct children, hidden or not. */
  childCount: number;
  collapsed: boolean;
  ref?: MindMapRef;
  confidence?: number;
  note?: string;
}

export interface LayoutEdge {
  parentId: string;
  childId: string;
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export interface MindMapLayout {
  /** Visible nodes in pre-order. */
  nodes: LaidOutNode[];
  edges: LayoutEdge[];
  width: number;
  height: number;
}
