// The card deck of a book's material bank: the carousel's card set at 3:4 with up to three cards of each
// kind, a cover and an end page, drawn by the carousel's renderers.
import type { CardRenderOptions } from "./cardTables";
import { CARD_RENDERERS, renderCarouselSetZip, type CarouselKind, type CarouselRenderers, type CarouselSource } from "./carousel";

export type CardDeckSource = CarouselSource;

export type CardDeckOptions = Pick<CardRenderOptions, "theme" | "brand" | "font">;

/** Cards of each kind in the deck. */
export const CARD_DECK_PER_KIND = 3;

/**
 * "00-封面.png", up to three concept, method, pain and quote cards numbered from "01" (概念1, 方法1, …), and
 * the end page; `breakdown` counts the cards of each kind.
 */
export function renderCardDeckZip(
  source: CardDeckSource,
  options: CardDeckOptions = {},
  renderers: CarouselRenderers = CARD_RENDERERS,
): Promise<{ blob: Blob; count: number; breakdown: Record<CarouselKind, number> }> {
  const { theme, brand, font } = options;
  return renderCarouselSetZip(source, { theme, brand, font, ratio: "3:4", perType: CARD_DECK_PER_KIND }, renderers);
}
