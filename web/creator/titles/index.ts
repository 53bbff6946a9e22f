// Title lab: formulas, topic angles and the title check.
export { HOOK_PATTERNS, TITLE_RISK_LABELS, checkTitle, titleLimit, type TitleCheck, type TitleHit, type TitleRisk } from "./checkTitle";
export { TITLE_FORMULAS, TOPIC_ANGLES, fillTitleTemplate, type TitleFormula, type TitleSlots, type TopicAngle } from "./formulas";
export { TitleLab, type TitleLabProps } from "./TitleLab";
