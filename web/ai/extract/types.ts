// The local reading of a book's structure: concepts, relations, stressed phrases and the chapter outline.

export interface ConceptEntry {
  term: string;
  /** What the text says the term is; may be empty. */
  definition: string;
  /** Number of sentences that contain the term. */
  mentions: number;
  /** Title of the first chapter that mentions it, and that chapter's block index. */
  firstChapter: string;
  firstBlockIdx: number;
  /** Up to 5 titles of chapters that mention it. */
  chapters: string[];
  /** The first sentence that mentions it, at most 120 characters. */
  sample: string;
  /** 0 to 1. */
  confidence: number;
}

export type RelationKind = "cause" | "condition" | "contrast" | "sequence" | "example";

export interface ConceptRelation {
  from: string;
  to: string;
  kind: RelationKind;
  /** The sentence, at most 100 characters. */
  evidence: string;
  /** The sentence's chapter title. */
  chapter: string;
  confidence: number;
}

export interface EmphasisPhrase {
  phrase: string;
  count: number;
  /** Up to 5 chapter titles. */
  chapters: string[];
  /** The phrase is a run in the titles of at least two chapters. */
  asHeading: boolean;
}

export interface ChapterOutline {
  title: string;
  level: number;
  blockIdx: number;
  /** The chapter's 3 top terms. */
  topics: string[];
  /** Up to 6 concept terms found in the chapter. */
  keyConcepts: string[];
  chars: number;
  /** The first sentence, cut to 80 characters with "…". */
  gist: string;
}

export interface BookStructure {
  title: string;
  outline: ChapterOutline[];
  concepts: ConceptEntry[];
  relations: ConceptRelation[];
  emphases: EmphasisPhrase[];
  stats: { chapters: number; chars: number; concepts: number; relations: number; truncated: boolean };
  engine: "local-heuristic";
  generatedAt: number;
}

export interface StructureOptions {
  title?: string;
  conceptLimit?: number;
  relationLimit?: number;
  emphasisLimit?: number;
}
