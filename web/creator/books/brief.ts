// The series brief: what the book says, a bounded line per chapter, handed to every prompt as background.
import { chapterName, isBreakdownHeading, type BreakdownChapter } from "./breakdown";

export function buildSeriesBrief(chapters: readonly BreakdownChapter[], perChapter = 180, total = 4000): string {
  const lines: string[] = [];
  let length = -1;
  for (const ch of chapters) {
    const text = ch.content
      .split(/\r?\n/)
      .filter((l) => l.trim() && !isBreakdownHeading(l))
      .join(" ")
      .replace(/\s+/g, " ")
      .trim()
      .slice(0, perChapter);
    if (!text) continue;
    const line = `${chapterName(ch)}：${text}`;
    lines.push(line);
    length += line.length + 1;
    if (length > total) break;
  }
  return lines.join("\n").slice(0, total);
}
