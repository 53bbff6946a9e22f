// Mind maps: the document and its edits, the layout, the file writers and reader, and the view.
export type { LaidOutNode, LayoutEdge, LayoutOptions, MindMapDoc, MindMapEngine, MindMapKind, MindMapLayout, MindMapNode, MindMapRef } from "./types";
export {
  addChildNode,
  countNodes,
  deleteNode,
  expandToDepth,
  findNode,
  findParent,
  insertChildNode,
  moveNode,
  nextNodeId,
  setAllCollapsed,
  toggleCollapsed,
  updateNode,
  type NodePatch,
} from "./model";
export { hitTestNode, layoutMindMap, MINDMAP_LAYOUT_DEFAULTS } from "./layout";
export { isWideChar, measureMindMapText, wrapNodeText } from "./text";
export { mindMapToJson, parseMindMapJson, MAX_IMPORT_DEPTH } from "./files/json";
export { mindMapToMarkdown } from "./files/markdown";
export { mindMapToFreeMind } from "./files/freemind";
export { mindMapToXMind, mindMapToXMindContent } from "./files/xmind";
export { crc32, writeStoredZip, type ZipEntry } from "./files/storedZip";
export { pdfTextString, writeSinglePagePdf, type SinglePagePdfOptions } from "./files/pdf";
export { MINDMAP_SVG_THEMES, mindMapSvgSize, renderMindMapSvg, type MindMapSvgOptions, type MindMapTheme } from "./files/svg";
export { exportMindMap, exportOutcome, MINDMAP_EXPORT_LABELS, type MindMapExportKind } from "./files/exportMindMap";
export { tocSkeletonMindMap } from "./skeleton";
export { MINDMAP_KIND_LABELS } from "./labels";
export { getCachedMindMap } from "./view/cache";
export { MindMapView, type MindMapViewProps } from "./view/MindMapView";
export { isNoModelError, MindMapServicesProvider, offlineMindMapServices, type MindMapServices } from "./view/services";
