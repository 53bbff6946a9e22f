// The marks panel's tools for a signed-in reader: the marks grouped by theme and a mark as a quote card,
// both from the local offline engine, each shown in its dialog.
import { useState, type ReactNode } from "react";
import { groupMarksByKeyword, makeQuoteCard, type MarkGroup, type QuoteCard } from "../../ai/local/engine";
import { MarkThemesDialog } from "../../ai/dialogs/MarkThemesDialog";
import { QuoteCardDialog } from "../../ai/dialogs/QuoteCardDialog";
import type { Mark } from "../../store/records";

export interface MarkAiTools {
  openThemes(): void;
  openCard(m: Mark): void;
  /** The open dialog, if any. */
  dialog: ReactNode;
}

/** What the grouping is given: every mark with a non-blank note or text, as its note, else its text. */
export function themeInputs(marks: Mark[]): { id: string; text: string }[] {
  return marks.flatMap((m) => {
    const text = m.note?.trim() || m.text.trim();
    return text ? [{ id: m.id, text }] : [];
  });
}

export function useMarkAiTools(bookTitle: string, marks: Mark[]): MarkAiTools {
  const [themes, setThemes] = useState<MarkGroup[] | null>(null);
  const [card, setCard] = useState<QuoteCard | null>(null);
  const openThemes = () => {
    const items = themeInputs(marks);
    if (items.length) setThemes(groupMarksByKeyword(items));
  };
  const openCard = (m: Mark) => setCard(makeQuoteCard(bookTitle, m.text, m.note ?? ""));
  const dialog = themes ? (
    <MarkThemesDialog cats={themes} onClose={() => setThemes(null)} />
  ) : card ? (
    <QuoteCardDialog card={card} onClose={() => setCard(null)} />
  ) : null;
  return { openThemes, openCard, dialog };
}
