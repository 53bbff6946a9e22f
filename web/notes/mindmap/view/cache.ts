// One map per book for the life of the page; never stored.
import type { MindMapDoc } from "../types";

const cached = new Map<string, MindMapDoc>();

export function getCachedMindMap(bookId: string): MindMapDoc | null {
  return cached.get(bookId) ?? null;
}

export function setCachedMindMap(bookId: string, doc: MindMapDoc): void {
  cached.set(bookId, doc);
}
