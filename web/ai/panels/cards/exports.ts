// Saving a book's cards as files, and reading an exported file back in. Each export returns the message to
// show, or null when the user cancelled the save.
import { safeFileName, saveExportBytes, saveExportText, type SaveResult } from "../../../host/save";
import { BRAND, renderCardSvg, svgCardToPng, type SvgCardBlock } from "../../../notes/structured";
import type { ReviewCard } from "../../../store/records";
import { buildAnkiFiles, buildCardsJson, buildCardsMarkdown, buildObsidianCards, parseCardsJson } from "./files";
import { mergeCards, type MergeResult } from "./make";
import { reviewStats, START_EASE } from "./schedule";

export type CardExportKind = "image" | "anki" | "obsidian" | "markdown" | "json";

export const NO_CARDS_TO_EXPORT = "没有可导出的卡片";
export const NOT_CARDS_JSON = "不是有效的 Quillmar 卡片 JSON";

const fileBase = (title: string) => safeFileName(title + "-复习卡片");

function savedMessage(r: SaveResult, done = "已导出："): string | null {
  if (r.canceled) return null;
  if (!r.ok) return "导出失败：" + (r.error || "未知错误");
  return (r.fallback ? "已放进「下载/Quillmar 导出」：" : done) + (r.target ?? "");
}

async function exportAnki(cards: readonly ReviewCard[], title: string): Promise<string | null> {
  const saved: string[] = [];
  for (const f of buildAnkiFiles(cards, title)) {
    const r = await saveExportText(f.name, f.content, "Anki 导入文件", "txt");
    if (r.canceled) continue;
    if (!r.ok) return "导出失败：" + (r.error || "未知错误");
    saved.push(r.target ?? f.name);
  }
  if (!saved.length) return null;
  return "已导出 Anki 文件：" + saved.join("、") + "（Anki 里「导入文件」选它们；Basic 与 Cloze 必须分开导入）";
}

function longImageBlocks(cards: readonly ReviewCard[]): SvgCardBlock[] {
  const s = reviewStats(cards, Date.now());
  return [
    { kind: "spacer", h: 2 },
    { kind: "meta", items: ["共 " + s.total + " 张 · 问答 " + s.qa + " · 填空 " + s.cloze, "SM-2 间隔重复"] },
    { kind: "spacer", h: 8 },
    ...cards.map(
      (c): SvgCardBlock => ({
        kind: "card",
        term: c.front,
        tag: c.origin === "ai" ? "AI" : c.origin === "manual" ? "手动" : undefined,
        lines: [{ label: "答", text: c.back }],
      }),
    ),
  ];
}

async function exportImage(cards: readonly ReviewCard[], title: string): Promise<string | null> {
  const card = renderCardSvg({ title: "《" + title + "》复习卡片", subtitle: BRAND.product + " · 一页看完这本书的问答", blocks: longImageBlocks(cards) });
  return savedMessage(await svgCardToPng(card, safeFileName("《" + title + "》复习卡片.png")), "已导出长图：");
}

/** Saves every card of the book (suspended ones included) in the chosen form. */
export async function exportCards(kind: CardExportKind, cards: readonly ReviewCard[], title: string): Promise<string | null> {
  if (!cards.length) return NO_CARDS_TO_EXPORT;
  try {
    switch (kind) {
      case "image":
        return await exportImage(cards, title);
      case "anki":
        return await exportAnki(cards, title);
      case "obsidian": {
        const r = await saveExportText(fileBase(title) + ".md", buildObsidianCards(cards, title), "Obsidian 卡片", "md");
        const m = savedMessage(r);
        return m && r.ok && !r.fallback ? m + "（需安装 Obsidian Spaced Repetition 插件）" : m;
      }
      case "markdown":
        return savedMessage(await saveExportText(fileBase(title) + ".md", buildCardsMarkdown(cards, title, reviewStats(cards, Date.now())), "Markdown", "md"));
      case "json":
        return savedMessage(await saveExportBytes(fileBase(title) + ".json", new TextEncoder().encode(buildCardsJson(cards, title)), "卡片 JSON", "json"));
    }
  } catch (e) {
    return "导出失败：" + (e instanceof Error ? e.message : String(e) || "未知错误");
  }
}

/**
 * The cards of an exported file merged into the book's: each becomes this book's card, with what the file
 * left out filled in. Null when the text is not a card file.
 */
export function importCards(existing: readonly ReviewCard[], text: string, bookId: string, now = Date.now()): (MergeResult & { count: number }) | null {
  const parsed = parseCardsJson(text);
  if (!parsed) return null;
  const cards = parsed.map(
    (c): ReviewCard => ({
      ...c,
      bookId,
      tags: Array.isArray(c.tags) ? c.tags : [],
      origin: c.origin === "manual" || c.origin === "ai" ? c.origin : "auto",
      createdAt: Number.isFinite(c.createdAt) ? c.createdAt : now,
      updatedAt: Number.isFinite(c.updatedAt) ? c.updatedAt : now,
      dueAt: Number.isFinite(c.dueAt) ? c.dueAt : now,
      intervalDays: Number.isFinite(c.intervalDays) ? c.intervalDays : 0,
      ease: Number.isFinite(c.ease) ? c.ease : START_EASE,
      reps: Number.isFinite(c.reps) ? c.reps : 0,
      lapses: Number.isFinite(c.lapses) ? c.lapses : 0,
    }),
  );
  return { ...mergeCards(existing, cards), count: cards.length };
}
