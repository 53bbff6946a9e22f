// Which elements of an EPUB chapter the block walk skips and which make blocks of their own.
import type { BlockRules } from "../html/extract";

/** Chapters: skipped with what they hold, h1–h4 headings, p/li/blockquote blocks. */
export const EPUB_RULES: BlockRules = {
  skipped: new Set(["STYLE", "SCRIPT", "HEAD", "TITLE", "META", "LINK", "NOSCRIPT", "TEMPLATE"]),
  headings: {
    H1: { type: "h1", level: 1 },
    H2: { type: "h2", level: 2 },
    H3: { type: "h3", level: 3 },
    H4: { type: "h3", level: 4 },
  },
  textBlocks: new Set(["P", "BLOCKQUOTE", "LI"]),
  structural: "p, blockquote, li, h1, h2, h3, h4, img",
  preLines: false,
};
