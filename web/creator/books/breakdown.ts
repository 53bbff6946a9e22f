// Reading the cloud service's chapter breakdown: Markdown sections under a fixed set of headings.

/** One chapter of a breakdown, as the studios keep it. */
export interface BreakdownChapter {
  /** 0-based. */
  idx: number;
  title: string;
  content: string;
}

export const BREAKDOWN_HEADINGS = ["本章论点", "关键概念", "论证链", "值得质疑", "原句摘录", "读者痛点", "可操作"] as const;
export type BreakdownHeading = (typeof BREAKDOWN_HEADINGS)[number];

/** "#" to "####", an optional "1." / "2、" / "3)" number, up to two "*", then the heading's name. */
const headingLine = (hashes: string, name: string) => new RegExp(`^${hashes}\\s*(?:\\d{1,2}[.、)）]\\s*)?\\*{0,2}\\s*${name}`);
const SECTION_END = /^#{1,4}\s/;
const ANY_BREAKDOWN_HEADING = headingLine("#{2,}", `(?:${BREAKDOWN_HEADINGS.join("|")})`);

/** The chapter's title, or "第 N 章". */
export function chapterName(ch: Pick<BreakdownChapter, "idx" | "title">): string {
  return ch.title?.trim() || `第 ${ch.idx + 1} 章`;
}

/** The chapters of a finished breakdown as the studios keep them: untitled ones named by number, missing content empty. */
export function breakdownChapters(chapters: readonly { idx: number; title?: string; content?: string }[]): BreakdownChapter[] {
  return chapters.map((c) => ({ idx: c.idx, title: chapterName({ idx: c.idx, title: c.title ?? "" }), content: c.content ?? "" }));
}

/** The lines under the first heading of that name, up to the next heading; empty when it is absent. */
export function extractSection(content: string, heading: string): string {
  const lines = content.split(/\r?\n/);
  const head = headingLine("#{1,4}", heading);
  const at = lines.findIndex((l) => head.test(l));
  if (at < 0) return "";
  const out: string[] = [];
  for (const line of lines.slice(at + 1)) {
    if (SECTION_END.test(line)) break;
    out.push(line);
  }
  return out.join("\n");
}

/** Whether the line heads one of the breakdown's sections (two or more "#"). */
export function isBreakdownHeading(line: string): boolean {
  return ANY_BREAKDOWN_HEADING.test(line);
}
