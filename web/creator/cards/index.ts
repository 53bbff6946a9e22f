// Image-card materials and argument-image plans: what the studio's card deck and argument images say,
// prepared from a book's material bank.
export { splitPainTurn, TURN_MARKERS } from "./splitPainTurn";
export { checkTurnFits, clipAtClause, findTurnInMaterials, resolveTurn } from "./turns";
export { conceptForQuote, sceneForConcept, type QuoteConcept } from "./concepts";
export { buildCardMaterials, type CardConcept, type CardMaterials, type CardMethod, type CardPain, type CardQuote } from "./materials";
export { THEME_CLUSTERS, buildCopyProfile, buildIdfModel, scoreRelevance, type CopyProfile, type IdfModel } from "./argumentRelevance";
export { chapterNumber, looksLikeClaim, rankedQuotes, sameArgument, supportersOf } from "./argumentQuotes";
export {
  argumentPool,
  buildArgumentInput,
  planArgumentForCopy,
  planArgumentLocal,
  quoteGist,
  RELEVANCE_THRESHOLD,
  type ArgumentImageInput,
  type ArgumentPlan,
} from "./argumentLocal";
export { ARGUMENT_PLAN_PROMPT, parseArgumentPlan, planArgumentImages, type ArgumentImagePlan } from "./argumentPlan";
