// Deterministic cover colours: a book keeps its colour across sessions and devices because the
// palette follows only from its title and author.

export interface CoverPalette {
  bg: string;
  ink: string;
  sub: string;
}

export const BOOK_COVER_PALETTES: readonly CoverPalette[] = [
  { bg: "#C9C0AE", ink: "#2A2724", sub: "#5C554A" },
  { bg: "#A9B7C0", ink: "#22282C", sub: "#4E5B63" },
  { bg: "#A8B5A2", ink: "#242A22", sub: "#4F5A4A" },
  { bg: "#C6AFA6", ink: "#2E2622", sub: "#5F514A" },
  { bg: "#B4A9BC", ink: "#282230", sub: "#544B5E" },
  { bg: "#C4BBAF", ink: "#2B2823", sub: "#5B564C" },
  { bg: "#A6BFBA", ink: "#1F2A28", sub: "#485654" },
  { bg: "#D2C1A4", ink: "#2C2519", sub: "#5D5340" },
  { bg: "#5F6A68", ink: "#F5F2EA", sub: "rgba(245,242,234,.76)" },
  { bg: "#5F6672", ink: "#F1F1F3", sub: "rgba(241,241,243,.74)" },
];

/** The text the palette is hashed from: the raw (uncleaned) title and the author, both trimmed. */
export function coverKey(book: { title?: string | null; author?: string | null }): string {
  return (book.title ?? "").trim() + "|" + (book.author ?? "").trim();
}

/** 32-bit FNV-1a over UTF-16 code units (each unit mixed in whole, surrogates separately). */
export function coverHash(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

export function pickCoverPalette(key: string): CoverPalette {
  return BOOK_COVER_PALETTES[coverHash(key) % BOOK_COVER_PALETTES.length];
}
