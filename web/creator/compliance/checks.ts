// The two platform checks: 小红书 notes and 公众号 articles. Both match the lexicon over the text with
// quoted book sentences blanked, then add their own rules and deductions.
import { BUILTIN_LEXICON, LEXICON_WHITELIST } from "./lexicon";
import { countSeverities, matchLexicon } from "./matcher";
import { maskQuoted } from "./maskQuoted";
import { clampScore, countTiers, gradeOf, tierDeduction, type ComplianceReport, type ComplianceRule, type CompliancePlatform } from "./report";
import { aiTraces, charLength, contactKinds, hasAiDisclosure, hashtagCount, nonSpaceChars, titleLine } from "./textSignals";
import type { LexiconEntry, LexiconMatch } from "./types";

export interface CheckOptions {
  /** The lexicon; the built-ins, or the built-ins followed by the cloud entries. */
  entries?: readonly LexiconEntry[];
}

/** Categories whose claims need a licence a personal account does not have. */
export const RISK_CATEGORIES: ReadonlySet<string> = new Set(["健康功效", "医疗/金融敏感", "金融诱导", "教育培训承诺", "房产/兼职", "敏感行业资质", "灰产/资源"]);

const AI_WARN_PENALTY = 6;
const CONTACT_PENALTY = 6;
const TITLE_PENALTY = 15;

function titleRule(title: string, limit: number): ComplianceRule {
  const n = charLength(title);
  if (!title) return { id: "title", label: "标题", status: "fail", detail: "缺少标题" };
  if (n > limit) return { id: "title", label: "标题长度", status: "fail", detail: `${n} 字，超过 ${limit} 字上限` };
  return { id: "title", label: "标题长度", status: "pass", detail: `${n}/${limit} 字` };
}

function aiRule(text: string): { rule: ComplianceRule; penalty: number } {
  const label = "AI 声明";
  if (hasAiDisclosure(text)) return { rule: { id: "ai", label, status: "pass", detail: "已有 AI 相关说明" }, penalty: 0 };
  const keys = aiTraces(text);
  if (keys.length >= 2) {
    const shown = keys.slice(0, 3).join(" / ") + (keys.length > 3 ? " 等" : "");
    const detail = `疑似 AI 生成痕迹 ${keys.length} 处（${shown}）：如内容由 AI 生成，平台要求显式标识`;
    return { rule: { id: "ai", label, status: "warn", detail }, penalty: AI_WARN_PENALTY };
  }
  return { rule: { id: "ai", label, status: "info", detail: "未发现 AI 说明（如内容由 AI 生成，平台要求标识；纯手写可忽略）" }, penalty: 0 };
}

function lexiconRules(matches: readonly LexiconMatch[]): ComplianceRule[] {
  const risky = matches.filter((m) => RISK_CATEGORIES.has(m.category) && m.severity !== "info");
  const categories = [...new Set(risky.map((m) => m.category))];
  const errors = matches.filter((m) => m.severity === "error").length;
  const warns = matches.filter((m) => m.severity === "warn").length;
  return [
    risky.length === 0
      ? { id: "risk-cat", label: "敏感行业", status: "pass", detail: "未涉及需资质的行业表述" }
      : { id: "risk-cat", label: "敏感行业", status: "warn", detail: `命中「${categories.join("、")}」共 ${risky.length} 处：个人号发布此类表述易被判无资质经营或虚假宣传` },
    errors
      ? { id: "lex-error", label: "违禁 / 敏感词", status: "fail", detail: `命中 ${errors} 处（高风险，建议全部改写）` }
      : { id: "lex-error", label: "违禁 / 敏感词", status: "pass", detail: "未命中" },
    warns
      ? { id: "lex-warn", label: "极限 / 营销词", status: "warn", detail: `命中 ${warns} 处（建议替换）` }
      : { id: "lex-warn", label: "极限 / 营销词", status: "pass", detail: "未命中" },
  ];
}

/** What both checks share: the matches, their counts, the title and the size. */
function commonFacts(text: string, options: CheckOptions) {
  const matches = matchLexicon(maskQuoted(text), options.entries ?? BUILTIN_LEXICON, LEXICON_WHITELIST);
  const tiers = countTiers(matches);
  return { matches, counts: countSeverities(matches), tiers, title: titleLine(text), chars: nonSpaceChars(text), deduction: tierDeduction(tiers) };
}

function report(platform: CompliancePlatform, facts: ReturnType<typeof commonFacts>, rules: ComplianceRule[], score: number, tags: number): ComplianceReport {
  const s = clampScore(score);
  const { matches, counts, tiers, chars, title } = facts;
  return { platform, score: s, grade: gradeOf(s), rules, matches, counts, tiers, chars, tags, title };
}

export function checkXiaohongshu(text: string, options: CheckOptions = {}): ComplianceReport {
  const facts = commonFacts(text, options);
  const { chars } = facts;
  const tags = hashtagCount(text);
  const title = titleRule(facts.title, 20);
  const ai = aiRule(text);
  const contacts = contactKinds(text);
  const rules: ComplianceRule[] = [
    title,
    chars < 100
      ? { id: "chars", label: "正文字数", status: "warn", detail: `${chars} 字，偏短（建议 100–1000）` }
      : chars > 1000
        ? { id: "chars", label: "正文字数", status: "fail", detail: `${chars} 字，超过 1000 字上限` }
        : { id: "chars", label: "正文字数", status: "pass", detail: chars >= 600 ? `${chars} 字（长笔记）` : `${chars} 字` },
    tags < 5
      ? { id: "tags", label: "话题标签", status: "warn", detail: `${tags} 个，建议 5–15 个` }
      : tags > 15
        ? { id: "tags", label: "话题标签", status: "fail", detail: `${tags} 个，超过 15 个` }
        : { id: "tags", label: "话题标签", status: "pass", detail: `${tags} 个` },
    ai.rule,
    contacts.length
      ? { id: "contact", label: "联系方式", status: "warn", detail: `正文含${contacts.join(" / ")}：小红书易判站外导流` }
      : { id: "contact", label: "联系方式", status: "pass", detail: "未检出手机号 / 邮箱 / 微信号" },
    ...lexiconRules(facts.matches),
  ];
  let score = 100 - facts.deduction - ai.penalty;
  if (title.status === "fail") score -= TITLE_PENALTY;
  if (chars < 100) score -= 5;
  if (chars > 1000) score -= 15;
  if (tags < 5) score -= 5;
  if (tags > 15) score -= 5;
  if (contacts.length) score -= CONTACT_PENALTY;
  return report("xiaohongshu", facts, rules, score, tags);
}

export function checkWechat(text: string, options: CheckOptions = {}): ComplianceReport {
  const facts = commonFacts(text, options);
  const title = titleRule(facts.title, 64);
  const ai = aiRule(text);
  const rules: ComplianceRule[] = [
    title,
    { id: "chars", label: "正文字数", status: "info", detail: `${facts.chars} 字（公众号无硬上限）` },
    ai.rule,
    ...lexiconRules(facts.matches),
  ];
  const score = 100 - facts.deduction - ai.penalty - (title.status === "fail" ? TITLE_PENALTY : 0);
  return report("wechat", facts, rules, score, 0);
}
