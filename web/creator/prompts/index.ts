export { buildArticlePrompt } from "./article";
export {
  CARD_SEED_BLOCK,
  withXhsVoice,
  XHS_EMPATHY_BLOCK,
  XHS_EMPATHY_SHORT,
  XHS_QUALITY_BLOCK,
  XHS_TOPIC_VOICE,
  XHS_VOICE_BLOCK,
  XHS_VOICE_SHORT,
} from "./blocks";
export { buildMicroPrompt } from "./micro";
export { buildNotePrompt, buildQuickNotePrompt, buildQuickOneShotPrompt } from "./note";
export { buildScriptPrompt } from "./script";
export { quotePoolSection } from "./shared";
export { CREATOR_STEPS, type CreatorStep } from "./steps";
export { buildTopicPlanPrompt, parseTopicPlan, TOPIC_PLAN_ROLE, TOPIC_PLAN_SYSTEM } from "./topicPlan";
