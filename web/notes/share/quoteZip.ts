// Many quote cards in one ZIP: stored entries (PNGs do not compress), numbered in order.
import { zipSync } from "fflate";
import type { CardRenderOptions } from "./cardTables";
import { firstChars, safeFileText } from "./cardText";
import { renderQuoteCard, type QuoteCardInput } from "./quoteCard";

/** A ZIP entry's name part: the text (or "quote") with unsafe characters replaced, 30 characters at most. */
export function quoteZipEntryName(text: string): string {
  return firstChars(safeFileText((text ?? "").trim() || "quote"), 30);
}

export async function renderQuoteCardsZip(records: QuoteCardInput[], options: CardRenderOptions = {}): Promise<{ blob: Blob; count: number }> {
  const files: Record<string, [Uint8Array, { level: 0 }]> = {};
  let n = 0;
  for (const r of records) {
    const png = new Uint8Array(await (await renderQuoteCard(r, options)).arrayBuffer());
    n++;
    const name = quoteZipEntryName((r.book ?? "").trim() || r.quote);
    files[`${String(n).padStart(2, "0")}-${name}.png`] = [png, { level: 0 }];
  }
  const zip = zipSync(files, { level: 0 });
  return { blob: new Blob([zip as BlobPart], { type: "application/zip" }), count: n };
}
