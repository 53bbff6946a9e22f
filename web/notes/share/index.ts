// Share images of notes: QR codes, the card base, quote cards and their ZIP, the long image of quotes,
// insight cards, the big-title cover and the digest card, the carousels and the card deck, and the remembered card settings.
export { encodeQrCode, QR_MAX_BYTES, QR_MESSAGES, type QrCode } from "./qrCode";
export * from "./cardTables";
export { cardGeometry, qrBox, createCardCanvas, canvasToPng, paintCardBackground, type CardGeometry } from "./cardCanvas";
export { drawCardFooter, drawQrCode, qrPlacement, drawDiagonalWatermark, drawPageMark, MIN_QR_MODULE } from "./cardFurniture";
export { wrapByChars, breakCardLinesGreedy, breakCardLinesOptimal, ellipsize, segmentForBreaking } from "./cardBreak";
export { fitTextBox, fitQuoteText, fitSentenceLines } from "./cardFit";
export { splitScriptRuns, parseFontSpec, drawMixedText, mixedTextWidth } from "./mixedText";
export * from "./cardText";
export { CARD_PREF_KEYS, CARD_PREF_DEFAULTS, readCardPrefs, writeCardPref, cardOptionsOf, type CardPrefs } from "./cardPrefs";
export { renderQuoteCard, quoteCardFileName, type QuoteCardInput } from "./quoteCard";
export { renderQuoteCardsZip, quoteZipEntryName } from "./quoteZip";
export { renderQuotesLongImage, LONG_IMAGE, type LongImageResult } from "./longImage";
export { renderInsightCards, type InsightArticle } from "./insightCards";
export { renderBigTitleCover, titleLines, type BigTitleCoverInput } from "./bigTitleCover";
export { renderDigestCard, type DigestCardInput } from "./digestCard";
export { ShareImagePanel, Choice, cleanFilePart, type ShareImagePanelProps, type ShareQuote } from "./ShareImagePanel";
export { pickShareQuotes, SHARE_QUOTE_LIMIT, type QuoteSource } from "./shareQuotes";
export { downloadBlob, type SaveImage } from "./saveImage";
export { chapterLabelParts, fitPainText, groupClauses, splitLead } from "./knowledgeText";
export {
  drawPill,
  pillHeight,
  renderConceptCard,
  renderMethodCard,
  renderPainCard,
  type ConceptCardInput,
  type MethodCardInput,
  type PainCardInput,
} from "./knowledgeCards";
export {
  renderCarouselCards,
  renderCarouselSetZip,
  renderCarouselZip,
  CAROUSEL_CTA,
  CAROUSEL_LABELS,
  type CarouselCard,
  type CarouselKind,
  type CarouselQuote,
  type CarouselRenderers,
  type CarouselSource,
} from "./carousel";
export { renderCardDeckZip, CARD_DECK_PER_KIND, type CardDeckOptions, type CardDeckSource } from "./cardDeck";
