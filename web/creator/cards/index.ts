// Image-card materials and argument-image plans: what the studio's card deck and argument images say,
// prepared from a book's material bank.
export { splitPainTurn, TURN_MARKERS } from "./splitPainTurn";
export { checkTurnFits, clipAtClause, findTurnInMaterials, resolveTurn } from "./turns";
export { conceptForQuote, sceneForConcept, type QuoteConcept } from "./concepts";
export { buildCardMaterials, type CardConcept, type CardMaterials, type CardMethod, type CardPain, type CardQuote } from "./materials";
