// The texts of a book's image cards, from its material bank: each concept with a scene, each method, each
// pain with a turn that answers it (or none), and each quote with the concept that explains it.
import type { BookAssets } from "../assets/types";
import { conceptForQuote, sceneForConcept } from "./concepts";
import { splitPainTurn } from "./splitPainTurn";
import { resolveTurn } from "./turns";

interface Source {
  book: string;
  author: string;
}

export interface CardConcept extends Source {
  term: string;
  plain: string;
  evidence: string;
  chapter: string;
  /** may be empty */
  scene: string;
}

export interface CardMethod extends Source {
  action: string;
  steps: string[];
  scope: string;
  chapter: string;
}

export interface CardPain extends Source {
  pain: string;
  /** may be empty */
  turn: string;
  chapter: string;
}

export interface CardQuote {
  text: string;
  chapter: string;
  /** the explaining concept's term, or empty */
  note: string;
  /** its plain-words explanation, or empty */
  plain: string;
}

export interface CardMaterials {
  concepts: CardConcept[];
  methods: CardMethod[];
  pains: CardPain[];
  quotes: CardQuote[];
}

/** The card texts of the bank for the book and author. */
export function buildCardMaterials(assets: BookAssets, book: string, author: string): CardMaterials {
  const source: Source = { book, author };
  return {
    concepts: assets.concepts.map((c) => ({ term: c.term, plain: c.plain, evidence: c.evidence, ...source, chapter: c.chapter, scene: sceneForConcept(assets, c.term, c.plain) })),
    methods: assets.methods.map((m) => ({ action: m.action, steps: m.steps, scope: m.scope, ...source, chapter: m.chapter })),
    pains: assets.scenes.map((s) => ({
      pain: (s.turn ?? "").trim() ? s.text : splitPainTurn(s.text).pain || s.text,
      turn: resolveTurn(assets, s),
      ...source,
      chapter: s.chapter,
    })),
    quotes: assets.quotes.map((q) => {
      const c = conceptForQuote(assets, q.text, q.chapter);
      return { text: q.text, chapter: q.chapter, note: c?.term ?? "", plain: c?.plain ?? "" };
    }),
  };
}
