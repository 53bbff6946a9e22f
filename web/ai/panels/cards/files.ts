// The card files: Anki import files, Obsidian spaced-repetition Markdown, plain Markdown and JSON (which
// keeps the scheduling state and can be imported again).
import type { ReviewCard } from "../../../store/records";
import type { ReviewStats } from "./schedule";

export const CLOZE_GAP = "______";
export const CARDS_JSON_FORMAT = "quillmar-cards";

export interface CardFile {
  name: string;
  content: string;
  mime: string;
}

const ankiField = (s: string) => s.replace(/\t/g, " ").replace(/\r?\n/g, "<br>");

/** The deck name as a file name: unsafe runs become one "_", at most 40 characters. */
export function ankiFileBase(deck: string): string {
  return deck.replace(/[\s"'\\/:*?<>|]+/g, "_").slice(0, 40);
}

/** One tab-separated file per card kind the book has: Basic for questions, Cloze for gaps. */
export function buildAnkiFiles(cards: readonly ReviewCard[], deck = "Quillmar"): CardFile[] {
  const kinds = [
    { kind: "qa", type: "Basic", columns: "Front\tBack\tTags", suffix: "-basic.txt", row: (c: ReviewCard) => [c.front, c.back] },
    { kind: "cloze", type: "Cloze", columns: "Text\tExtra\tTags", suffix: "-cloze.txt", row: (c: ReviewCard) => [c.front.replace(CLOZE_GAP, () => "{{c1::" + c.back + "}}"), c.source ?? ""] },
  ] as const;
  const files: CardFile[] = [];
  for (const k of kinds) {
    const of = cards.filter((c) => c.kind === k.kind);
    if (!of.length) continue;
    const lines = ["#separator:tab", "#html:false", "#deck:" + deck, "#notetype:" + k.type, "#columns:" + k.columns];
    for (const c of of) lines.push([...k.row(c), c.tags.join(" ")].map(ankiField).join("\t"));
    files.push({ name: ankiFileBase(deck) + k.suffix, content: lines.join("\n") + "\n", mime: "text/tab-separated-values" });
  }
  return files;
}

const oneLine = (s: string) => s.replace(/\r?\n/g, " ");
const hasOwnSource = (c: ReviewCard) => !!c.source && c.source !== c.back;

/** Markdown for Obsidian's spaced-repetition plugin, grouped by chapter. */
export function buildObsidianCards(cards: readonly ReviewCard[], bookTitle: string, now = Date.now()): string {
  const out = ["---", "title: " + bookTitle + " 复习卡片", "tags: [quillmar, flashcards]", "generated: " + new Date(now).toISOString(), "cards: " + cards.length, "---", "", "# " + bookTitle + " 复习卡片", ""];
  const groups = new Map<string, ReviewCard[]>();
  for (const c of cards) {
    const key = c.chapter || "未归章";
    groups.set(key, [...(groups.get(key) ?? []), c]);
  }
  for (const [chapter, list] of groups) {
    out.push("## " + chapter, "");
    for (const c of list) {
      out.push(c.kind === "cloze" ? c.front.replace(CLOZE_GAP, () => "{{" + c.back + "}}") : oneLine(c.front) + "::" + oneLine(c.back));
      if (hasOwnSource(c)) out.push("<!-- 原文：" + c.source!.replace(/-->/g, "-- >") + " -->");
    }
    out.push("");
  }
  return out.join("\n");
}

export function buildCardsMarkdown(cards: readonly ReviewCard[], bookTitle: string, stats: ReviewStats): string {
  const out = [
    "# " + bookTitle + " 复习卡片",
    "",
    "> 共 " + stats.total + " 张（问答 " + stats.qa + " · 填空 " + stats.cloze + "）· 我的划线 " + stats.manual + " 张 · 待复习 " + stats.due + " 张",
    "",
    "## 问答卡片",
    "",
  ];
  const qa = cards.filter((c) => c.kind === "qa");
  if (!qa.length) out.push("_没有问答卡片_", "");
  for (const c of qa) {
    out.push("Q: " + c.front, "A: " + c.back);
    if (hasOwnSource(c)) out.push("> 原文：" + c.source);
    out.push("");
  }
  out.push("## 填空卡片", "");
  const cloze = cards.filter((c) => c.kind === "cloze");
  if (!cloze.length) out.push("_没有填空卡片_");
  cloze.forEach((c, i) => out.push(i + 1 + ". " + c.front + "（" + c.back + "）"));
  return out.join("\n") + "\n";
}

export function buildCardsJson(cards: readonly ReviewCard[], bookTitle: string, now = Date.now()): string {
  return JSON.stringify({ format: CARDS_JSON_FORMAT, version: 1, bookTitle, exportedAt: now, count: cards.length, cards }, null, 2);
}

const isCard = (c: unknown): c is ReviewCard => {
  const r = c as Record<string, unknown> | null;
  return !!r && typeof r === "object" && typeof r.id === "string" && typeof r.front === "string" && typeof r.back === "string" && (r.kind === "qa" || r.kind === "cloze");
};

/** The cards of an exported file, or null when it is not one. */
export function parseCardsJson(text: string): ReviewCard[] | null {
  let data: { format?: unknown; cards?: unknown };
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  if (!data || data.format !== CARDS_JSON_FORMAT || !Array.isArray(data.cards) || !data.cards.every(isCard)) return null;
  return data.cards;
}
