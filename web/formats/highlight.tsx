// Marks the first occurrence of a search query in a snippet. Book text is outside input: it only ever
// becomes React text nodes, never markup.
import { createElement, type ReactNode } from "react";
import { lowerKeepingOffsets } from "./flow/textOps";

export function highlightHit(snippet: string, query: string): ReactNode {
  const q = query.trim();
  if (!q) return snippet;
  const at = lowerKeepingOffsets(snippet).indexOf(lowerKeepingOffsets(q));
  if (at < 0) return snippet;
  return [
    snippet.slice(0, at),
    createElement("em", { className: "hit-keyword", key: "hit" }, snippet.slice(at, at + q.length)),
    snippet.slice(at + q.length),
  ];
}
