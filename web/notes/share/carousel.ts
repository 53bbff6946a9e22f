// Carousels of a book analysis: a cover, knowledge and quote cards and an end page as numbered PNG files in
// one stored ZIP. The nine-image carousel always ends with "09-尾页"; the card set numbers from 00.
import { zipSync } from "fflate";
import type { CardRenderOptions } from "./cardTables";
import { renderQuoteCard, type QuoteCardInput } from "./quoteCard";
import { renderConceptCard, renderMethodCard, renderPainCard, type ConceptCardInput, type MethodCardInput, type PainCardInput } from "./knowledgeCards";

export interface CarouselQuote {
  text: string;
  chapter?: string;
  note?: string;
  plain?: string;
}

export interface CarouselSource {
  /** the cover's headline */
  title: string;
  book: string;
  author?: string;
  concepts?: ConceptCardInput[];
  methods?: MethodCardInput[];
  pains?: PainCardInput[];
  quotes?: CarouselQuote[];
  /** the end page's line */
  cta?: string;
}

/** The card renderers a carousel draws with (tests pass stand-ins). */
export interface CarouselRenderers {
  quote: (input: QuoteCardInput, options: CardRenderOptions) => Promise<Blob>;
  concept: (input: ConceptCardInput, options: CardRenderOptions) => Promise<Blob>;
  method: (input: MethodCardInput, options: CardRenderOptions) => Promise<Blob>;
  pain: (input: PainCardInput, options: CardRenderOptions) => Promise<Blob>;
}

export const CARD_RENDERERS: CarouselRenderers = { quote: renderQuoteCard, concept: renderConceptCard, method: renderMethodCard, pain: renderPainCard };

export type CarouselKind = "concept" | "method" | "pain" | "quote";

export const CAROUSEL_LABELS: Record<CarouselKind, string> = { concept: "概念", method: "方法", pain: "痛点", quote: "金句" };
const KINDS: CarouselKind[] = ["concept", "method", "pain", "quote"];

export const CAROUSEL_CTA = "收藏起来，慢慢读";
/** Middle pages of the nine-image carousel, between its cover and its end page. */
export const CAROUSEL_MIDDLE = 7;

export interface CarouselCard {
  kind: CarouselKind;
  /** 概念1, 方法2, 金句3…: the kind's word and its count within the kind */
  label: string;
  /** draws the card when called */
  render: () => Promise<Blob>;
}

const two = (n: number) => String(n).padStart(2, "0");
const quotesOf = (source: CarouselSource) => (source.quotes ?? []).filter((q) => q && (q.text ?? "").trim());
const quoteLayoutOf = (layout?: string) => (!layout || layout === "cover" ? "classic" : layout);

/** The source's records of each kind, in the carousel's order. */
function listsOf(source: CarouselSource): Record<CarouselKind, unknown[]> {
  return { concept: source.concepts ?? [], method: source.methods ?? [], pain: source.pains ?? [], quote: quotesOf(source) };
}

function cardOf(kind: CarouselKind, item: unknown, count: number, source: CarouselSource, options: CardRenderOptions, r: CarouselRenderers): CarouselCard {
  const label = `${CAROUSEL_LABELS[kind]}${count}`;
  const withBook = <T extends object>(x: T) => ({ book: source.book, author: source.author, ...x });
  if (kind === "quote") {
    const q = item as CarouselQuote;
    const input: QuoteCardInput = { quote: q.text, book: source.book, author: source.author, chapter: q.chapter, note: q.note, plain: q.plain };
    return { kind, label, render: () => r.quote(input, options) };
  }
  if (kind === "concept") return { kind, label, render: () => r.concept(withBook(item as ConceptCardInput), options) };
  if (kind === "method") return { kind, label, render: () => r.method(withBook(item as MethodCardInput), options) };
  return { kind, label, render: () => r.pain(withBook(item as PainCardInput), options) };
}

const cover = (source: CarouselSource, options: CardRenderOptions, r: CarouselRenderers) =>
  r.quote({ quote: source.title ?? "", book: source.book, author: source.author }, { ...options, layout: "cover" });

const endPage = (source: CarouselSource, options: CardRenderOptions, r: CarouselRenderers) =>
  r.quote({ quote: (source.cta ?? "").trim() || CAROUSEL_CTA, book: source.book, author: source.author, note: "— 完 —" }, { ...options, layout: "cover" });

async function zipOf(files: [string, () => Promise<Blob>][]): Promise<Blob> {
  const entries: Record<string, [Uint8Array, { level: 0 }]> = {};
  for (const [name, render] of files) entries[name] = [new Uint8Array(await (await render()).arrayBuffer()), { level: 0 }];
  return new Blob([zipSync(entries, { level: 0 }) as BlobPart], { type: "application/zip" });
}

/**
 * The nine-image carousel at 3:4: "01-封面", up to two concept, two method and two pain cards, quote cards
 * until seven middle pages, and "09-尾页" whatever the number of middle pages. A failing card fails it all.
 */
export async function renderCarouselZip(source: CarouselSource, options: CardRenderOptions = {}, renderers: CarouselRenderers = CARD_RENDERERS): Promise<{ blob: Blob; count: number }> {
  const opts: CardRenderOptions = { ...options, ratio: "3:4" };
  const quoteOpts: CardRenderOptions = { ...opts, layout: quoteLayoutOf(options.layout) };
  const lists = listsOf(source);
  const middle: CarouselCard[] = [];
  for (const kind of KINDS) {
    const items = kind === "quote" ? lists.quote : lists[kind].slice(0, 2);
    for (const item of items) {
      if (middle.length >= CAROUSEL_MIDDLE) break;
      middle.push(cardOf(kind, item, middle.filter((m) => m.kind === kind).length + 1, source, kind === "quote" ? quoteOpts : opts, renderers));
    }
  }
  const files: [string, () => Promise<Blob>][] = [
    ["01-封面.png", () => cover(source, opts, renderers)],
    ...middle.map((m, i): [string, () => Promise<Blob>] => [`${two(i + 2)}-${m.label}.png`, m.render]),
    ["09-尾页.png", () => endPage(source, opts, renderers)],
  ];
  return { blob: await zipOf(files), count: files.length };
}

const rotate = <T>(list: T[], by: number) => (list.length ? [...list.slice(by % list.length), ...list.slice(0, by % list.length)] : []);

/**
 * The card set's cards: each list rotated left by `variant`, then up to `perType` of each kind in the order
 * concept, method, pain, quote; quote cards in the classic layout.
 */
export function renderCarouselCards(
  source: CarouselSource,
  options: CardRenderOptions & { perType?: number; variant?: number } = {},
  renderers: CarouselRenderers = CARD_RENDERERS,
): CarouselCard[] {
  const perType = Math.max(1, Math.floor(Number(options.perType ?? 3)) || 1);
  const variant = Math.max(0, Math.floor(Number(options.variant ?? 0)) || 0);
  const { perType: _p, variant: _v, ...card } = options;
  void _p;
  void _v;
  const lists = listsOf(source);
  return KINDS.flatMap((kind) =>
    rotate(lists[kind], variant)
      .slice(0, perType)
      .map((item, i) => cardOf(kind, item, i + 1, source, kind === "quote" ? { ...card, layout: "classic" } : card, renderers)),
  );
}

/** The card set: "00-封面", the cards from 01, then the end page with the next number; counts per kind. */
export async function renderCarouselSetZip(
  source: CarouselSource,
  options: CardRenderOptions & { perType?: number; variant?: number } = {},
  renderers: CarouselRenderers = CARD_RENDERERS,
): Promise<{ blob: Blob; count: number; breakdown: Record<CarouselKind, number> }> {
  const cards = renderCarouselCards(source, options, renderers);
  const { perType: _p, variant: _v, ...opts } = options;
  void _p;
  void _v;
  const files: [string, () => Promise<Blob>][] = [
    ["00-封面.png", () => cover(source, opts, renderers)],
    ...cards.map((c, i): [string, () => Promise<Blob>] => [`${two(i + 1)}-${c.label}.png`, c.render]),
    [`${two(cards.length + 1)}-尾页.png`, () => endPage(source, opts, renderers)],
  ];
  const breakdown = { concept: 0, method: 0, pain: 0, quote: 0 };
  for (const c of cards) breakdown[c.kind]++;
  return { blob: await zipOf(files), count: files.length, breakdown };
}
