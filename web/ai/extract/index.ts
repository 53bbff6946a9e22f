// The local concept and structure extraction.
export { analyzeBookStructure } from "./structure";
export type { BookStructure, ChapterOutline, ConceptEntry, ConceptRelation, EmphasisPhrase, RelationKind, StructureOptions } from "./types";
