// Compliance: the lexicon, its matcher, the platform checks with their score, and auto-fix.
export type { LexiconEntry, LexiconMatch, Severity, SeverityCounts } from "./types";
export { SEVERITY_RANK } from "./types";
export { ADVICE, BUILTIN_LEXICON, LEXICON_WHITELIST } from "./lexicon";
export { REPLACEMENTS, replacementsFor } from "./replacements";
export { countSeverities, matchLexicon, splitByMatches, type TextSegment } from "./matcher";
export { maskQuoted } from "./maskQuoted";
export * from "./report";
export { RISK_CATEGORIES, checkWechat, checkXiaohongshu, type CheckOptions } from "./checks";
export { AI_TRACE_PATTERNS, aiTraces, contactKinds, hasAiDisclosure, titleLine, type ContactKind } from "./textSignals";
export { autoFix, type AutoFixResult } from "./autoFix";
export { WORDLIST_KEY, loadCloudWordlist, sanitizeWordlist, type WordlistCache, type WordlistOptions } from "./cloudWordlist";
export { AI_STATEMENT, ComplianceCard, SEVERITY_LABELS, type ComplianceCardProps, type ComplianceReplace } from "./ComplianceCard";
