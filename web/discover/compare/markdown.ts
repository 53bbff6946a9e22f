// The cross-book comparison as a Markdown file.
import type { CrossBookResult, GapKind } from "./compareBooks";

export const GAP_SHORT_NAMES: Record<GapKind, string> = { "no-definition": "缺定义", "single-source": "单一来源", "concept-only": "未成概念" };
export const CITATION_VERBS = { title: "提到了", author: "出现了作者名" } as const;
export const KEYWORDS_TAIL = "（本工具不推荐具体书名）";
const MD_CONCEPTS = 30;
const MD_COMPARISONS = 20;

export const keywordsText = (keywords: readonly string[]) => "可搜索关键词：" + keywords.join(" / ") + KEYWORDS_TAIL;

export function crossBookMarkdown(r: CrossBookResult): string {
  const lines: string[] = [];
  const section = (title: string, body: string[]) => lines.push("## " + title, "", ...body, "");
  lines.push(
    "# 跨书知识关联",
    "",
    "> 涉及 " + r.books.length + " 本书 · 概念 " + r.stats.totalConcepts + " 个 · 其中 " + r.stats.sharedConcepts + " 个被多本书讲到 · 识别到 " + r.stats.pairCitations + " 条书间提及",
    "",
  );
  section(
    "一、涉及的书",
    r.books.map((b) => "- 《" + b.title + "》（" + b.author + "） — " + b.concepts + " 个概念 · " + b.chars + " 字"),
  );
  section(
    "二、概念关联",
    r.concepts.slice(0, MD_CONCEPTS).flatMap((c) => [
      "### " + c.term,
      "",
      "*" + c.summary + "*",
      "",
      ...c.books.flatMap((e) => [
        "- 《" + e.title + "》：" + (e.definition || "（本书未给出显式定义）"),
        ...(e.sample && e.sample !== e.definition ? ["  > " + e.sample] : []),
      ]),
      "",
    ]),
  );
  section(
    "三、观点对比",
    r.comparisons.length
      ? r.comparisons.slice(0, MD_COMPARISONS).flatMap((c) => [
          "### " + c.term + (c.divergent ? " ⚠️ 说法不一致" : ""),
          "",
          "| 作者 | 书 | 书里的说法 | 类型 |",
          "| --- | --- | --- | --- |",
          ...c.rows.map((row) => "| " + row.author + " | 《" + row.book + "》 | " + row.statement.replace(/\|/g, "/") + " | " + (row.source === "definition" ? "定义" : "原句") + " |"),
          "",
        ])
      : ["_没有两本以上书共同讲到的概念，无法对比_"],
  );
  section(
    "四、书间提及",
    r.citations.length
      ? r.citations.flatMap((c) => ["- 《" + c.fromTitle + "》" + CITATION_VERBS[c.kind] + "《" + c.toTitle + "》", "  > " + c.evidence])
      : ["_没有识别到书与书之间的提及（也可能是因为未提供全文）_"],
  );
  section(
    "五、知识缺口",
    r.gaps.length
      ? r.gaps.flatMap((g) => ["- **" + g.topic + "**（" + GAP_SHORT_NAMES[g.kind] + "）", "  - " + g.reason, "  - " + keywordsText(g.searchKeywords)])
      : ["_没有发现明显缺口_"],
  );
  section(
    "六、方法与边界",
    r.notes.map((n) => "- " + n),
  );
  return lines.join("\n");
}
