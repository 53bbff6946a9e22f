export { MINDMAP_LIMITS } from "./limits";
export { buildAiMindMap, mapPiece, MINDMAP_MESSAGES, type MindMapRunResult } from "./build";
export { buildOutlineMindMap } from "./outline";
export { mindmapSystemPrompt } from "./prompt";
export { draftNodesToDoc, draftNodesToMermaid, extractMermaid, mindmapToMermaid, parseMermaidMindmap } from "./mermaid";
export { validateMindMap, type MindMapReport, type MindMapStats } from "./validate";
export { parseMapAnswer } from "./mapAnswer";
export type { DraftNode, PieceOutline } from "./draft";
export type { MapPiece } from "./pieces";
