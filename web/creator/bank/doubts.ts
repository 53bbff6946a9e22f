// Doubt sentences: the points a chapter's breakdown says are worth questioning, the seed of the
// counter-intuitive topics.
import { extractSection, type BreakdownChapter } from "../books";
import { sectionLines } from "./text";

/** Up to `limit` doubts of at least 8 characters, no two sharing their first 12, each at most 140. */
export function extractDoubts(chapters: Pick<BreakdownChapter, "content">[], limit = 6): string[] {
  const out: string[] = [];
  const heads = new Set<string>();
  for (const ch of chapters) {
    if (out.length >= limit) break;
    for (const raw of sectionLines(extractSection(ch.content ?? "", "值得质疑"))) {
      if (out.length >= limit) break;
      const line = raw
        .replace(/^[-*•·+]\s*/, "")
        .replace(/^\d+[.、]\s*/, "")
        .trim();
      if (line.length < 8 || heads.has(line.slice(0, 12))) continue;
      heads.add(line.slice(0, 12));
      out.push(line.slice(0, 140));
    }
  }
  return out;
}
