// Reading a deep-analysis report written as Markdown: the thesis, the sections in the expert's frame,
// and the flowchart's Mermaid code.
import { expertById, type ExpertId } from "../../domains";
import { DEEP_LIMITS, type AnalysisSection, type ExpertAnalysis } from "./types";

const THESIS_TITLE = "一句话论点";
const HEADING = /^#{2,3}(?!#)\s*(.*)$/;
const NUMBERING = /^(?:[一二三四五六七八九十百零〇]+|\d+)[.、)）]\s*/;
const CHART_TITLE = /流程图|框架图|结构图/;
const CHART_CODE = /flowchart|graph\s+(?:LR|TD|TB|RL|BT)/i;
const LIST_LINE = /^[-*•]\s+(.*)$/;

/** The expert's first section title, or "分析". */
export function firstSectionTitle(expertId: string): string {
  return expertById(expertId)?.sections[0]?.title ?? "分析";
}

export function bookTypeOf(expertId: string): string {
  return expertById(expertId)?.scope.split(" / ")[0] ?? "";
}

export function parseAnalysisMarkdown(expertId: ExpertId, markdown: string): ExpertAnalysis {
  const lines = markdown.replace(/\r\n?/g, "\n").split("\n");
  const sections: AnalysisSection[] = [];
  let coreThesis = "";
  let mermaidCode = "";
  let fence: string[] | null = null;
  // the lines before the first heading belong to the first section
  let current: { title: string | null; text: string[]; items: string[] } = { title: null, text: [], items: [] };

  const close = () => {
    const { title, text, items } = current;
    if (title === null) return;
    const content = text.join("\n").trim();
    if (title === THESIS_TITLE) {
      if (content) coreThesis = content;
    } else if (!CHART_TITLE.test(title) && (content || items.length)) {
      const section: AnalysisSection = { title };
      if (content) section.content = content;
      if (items.length) section.items = items.slice(0, DEEP_LIMITS.sectionItems);
      sections.push(section);
    }
  };

  for (const line of lines) {
    const t = line.trim();
    if (t.startsWith("```")) {
      if (fence === null) fence = [];
      else {
        const code = fence.join("\n");
        if (CHART_CODE.test(code)) mermaidCode = code;
        fence = null;
      }
      continue;
    }
    if (fence !== null) {
      fence.push(line);
      continue;
    }
    const heading = HEADING.exec(t);
    if (heading) {
      close();
      const carried = current.title === null ? current : { text: [], items: [] };
      current = { title: heading[1].replace(NUMBERING, "").trim(), text: carried.text, items: carried.items };
      continue;
    }
    if (current.title !== null && CHART_TITLE.test(current.title)) continue;
    const item = LIST_LINE.exec(t);
    if (item) current.items.push(item[1].trim());
    else if (t.startsWith(">")) current.text.push(t.slice(1).trim());
    else if (t) current.text.push(t);
  }
  close();

  if (!sections.length && markdown.trim()) sections.push({ title: firstSectionTitle(expertId), content: markdown.slice(0, DEEP_LIMITS.fallbackChars) });
  const titles = expertById(expertId)?.sections.map((s) => s.title) ?? [];
  sections.forEach((s, i) => {
    if (i < titles.length && !titles.includes(s.title)) s.title = titles[i];
  });
  return { engine: expertId, bookType: bookTypeOf(expertId), confidence: "中", coreThesis, sections, mermaidCode, at: Date.now() };
}
