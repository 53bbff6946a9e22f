// The AI frameworks made in this page, one per book, for the page's lifetime (the dock's download reads it).
import type { KnowledgeFramework } from "../../pipelines";

const latest = new Map<string, KnowledgeFramework>();

export function latestKnowledgeFramework(bookId: string): KnowledgeFramework | null {
  return latest.get(bookId) ?? null;
}

export function keepKnowledgeFramework(bookId: string, framework: KnowledgeFramework): void {
  latest.set(bookId, framework);
}
