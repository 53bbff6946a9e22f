// The platform verdict's shapes and its scoring: every match costs the weight of its penalty tier, up to
// a number of matches per tier; the score gives the letter grade.
import type { LexiconMatch, SeverityCounts } from "./types";

export type CompliancePlatform = "xiaohongshu" | "wechat";
export type RuleStatus = "pass" | "warn" | "fail" | "info";

export interface ComplianceRule {
  id: string;
  label: string;
  status: RuleStatus;
  detail: string;
}

export type PenaltyTier = "banned" | "illegal" | "sector" | "limit";
export type ComplianceTiers = Record<PenaltyTier, number>;
export type Grade = "A" | "B" | "C" | "D";

export interface ComplianceReport {
  platform: CompliancePlatform;
  score: number;
  grade: Grade;
  rules: ComplianceRule[];
  matches: LexiconMatch[];
  counts: SeverityCounts;
  tiers: ComplianceTiers;
  /** Non-whitespace characters of the whole text. */
  chars: number;
  /** Hashtags (always 0 for 公众号). */
  tags: number;
  /** The title line, empty when there is none. */
  title: string;
}

/** Money promises that cost the sector weight whatever list they came from. */
export const SECTOR_WORDS: ReadonlySet<string> = new Set([
  "收益", "财富自由", "财务自由", "稳定收益", "稳健收益", "稳赚", "稳赚不赔", "保本", "保本保息", "零风险", "无风险", "躺赚", "暴富",
  "高回报", "高收益", "包赚", "年化", "翻倍", "原始股", "内幕消息", "投资回报", "理财收益", "睡后收入", "被动收入", "复利暴富",
]);

const TIER_RULES: [PenaltyTier, RegExp][] = [
  ["banned", /违禁|引流|灰产|站外/],
  ["illegal", /医疗|金融|健康|造假|侵权/],
  ["sector", /资质/],
];

export const TIER_PENALTY: Record<PenaltyTier, { weight: number; cap: number }> = {
  banned: { weight: 20, cap: 3 },
  illegal: { weight: 12, cap: 6 },
  sector: { weight: 8, cap: 4 },
  limit: { weight: 4, cap: 10 },
};

/** The tier of a match: by its word first, then by its category; severity plays no part. */
export function penaltyTier(match: Pick<LexiconMatch, "word" | "category">): PenaltyTier {
  if (SECTOR_WORDS.has(match.word)) return "sector";
  return TIER_RULES.find(([, re]) => re.test(match.category))?.[0] ?? "limit";
}

export function countTiers(matches: readonly LexiconMatch[]): ComplianceTiers {
  const tiers: ComplianceTiers = { banned: 0, illegal: 0, sector: 0, limit: 0 };
  for (const m of matches) tiers[penaltyTier(m)]++;
  return tiers;
}

export function tierDeduction(tiers: ComplianceTiers): number {
  let total = 0;
  for (const tier of Object.keys(TIER_PENALTY) as PenaltyTier[]) {
    const { weight, cap } = TIER_PENALTY[tier];
    total += weight * Math.min(tiers[tier], cap);
  }
  return total;
}

export function gradeOf(score: number): Grade {
  return score >= 90 ? "A" : score >= 75 ? "B" : score >= 60 ? "C" : "D";
}

export const clampScore = (n: number) => Math.max(0, Math.min(100, Math.round(n)));
