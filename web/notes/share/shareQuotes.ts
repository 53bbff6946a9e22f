// The quotes the share images offer: mark texts of the books in scope, book by book, cleaned and capped.

export interface QuoteSource {
  title: string;
  marks: { text: string }[];
}

export const SHARE_QUOTE_LIMIT = 12;

/** Mark texts with white space collapsed; texts under 4 or over 80 characters and repeats skipped; at most 12. */
export function pickShareQuotes(books: QuoteSource[]): { quote: string; book: string }[] {
  const out: { quote: string; book: string }[] = [];
  const seen = new Set<string>();
  for (const b of books)
    for (const m of b.marks) {
      const quote = (m.text ?? "").replace(/\s+/g, " ").trim();
      const n = Array.from(quote).length;
      if (n < 4 || n > 80 || seen.has(quote)) continue;
      seen.add(quote);
      out.push({ quote, book: (b.title ?? "").trim() || "读书笔记" });
      if (out.length >= SHARE_QUOTE_LIMIT) return out;
    }
  return out;
}
