// The study material the knowledge pipelines produce, and the book text they read.
import type { BookFullText } from "../../formats";

/** A book's full text with the title the user sees; the panels that start a pipeline set it. */
export type BookFullTextWithTitle = BookFullText & { titleForDisplay?: string };

export interface OnePageSummary {
  question: string;
  solution: string;
  bullets: string[];
}

export interface FrameworkConcept {
  term: string;
  explain: string;
  scene?: string;
  steps?: string[];
  /** Chapter title, 「第 N 章」 or an excerpt number. */
  where?: string;
}

export interface OutlineNode {
  title: string;
  points: string[];
  children?: OutlineNode[];
}

export interface KnowledgeFramework {
  logicLine: string;
  concepts: FrameworkConcept[];
  outline: OutlineNode[];
}

/** A question and its answer, before it becomes a review card. */
export interface CardDraft {
  front: string;
  back: string;
}

/** What each pipeline reports: the step's label and how many of its pieces are done. */
export type PipelineProgress = (label: string, done: number, total: number) => void;
