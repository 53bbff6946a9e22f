// Rates a post title: length against the platform's limit, lexicon hits, and the hooks that make a
// title worth a click.
import { BUILTIN_LEXICON, LEXICON_WHITELIST } from "../compliance/lexicon";
import { matchLexicon } from "../compliance/matcher";
import type { Severity } from "../compliance/types";

export type TitleRisk = "safe" | "warn" | "risk";

export const TITLE_RISK_LABELS: Record<TitleRisk, string> = { safe: "安全", warn: "注意", risk: "风险" };

export const HOOK_PATTERNS: readonly (readonly [string, RegExp])[] = [
  ["数字", /\d|[一二三四五六七八九十两]+(?:个方法|本书|个|条|点|步|招|件)/],
  ["悬念", /为什么|竟然|居然|原来|真相|结果|？|\?|才知道|没想到/],
  ["痛点", /读不|记不住|焦虑|拖延|不会|难题|卡在|没时间/],
  ["对比", /这两本|vs|VS|对比|还是|更推荐|不推荐/],
  ["身份", /给.{0,8}?(?:的人|党)|只适合|\d+岁|新手|小白/],
];

export interface TitleHit {
  word: string;
  category: string;
  severity: Severity;
}

export interface TitleCheck {
  score: number;
  risk: TitleRisk;
  lengthLimit: number;
  length: number;
  hits: TitleHit[];
  issues: string[];
  hooks: string[];
}

export const titleLimit = (platform: string) => (platform === "xiaohongshu" ? 20 : 64);

export function checkTitle(title: string, platform = "xiaohongshu"): TitleCheck {
  const t = title.trim();
  const lengthLimit = titleLimit(platform);
  const length = Array.from(t).length;
  const hits = matchLexicon(t, BUILTIN_LEXICON, LEXICON_WHITELIST).map(({ word, category, severity }) => ({ word, category, severity }));
  const issues: string[] = [];
  let score = 100;
  let flagged = false;
  if (length === 0) {
    issues.push("标题为空");
    flagged = true;
    score -= 40;
  } else if (length > lengthLimit) {
    const excess = length - lengthLimit;
    issues.push(`超长 ${excess} 字（上限 ${lengthLimit}）`);
    flagged = true;
    score -= Math.min(20, excess * 2);
  } else if (platform === "xiaohongshu" && length < 8) {
    issues.push("偏短，信息量不足");
    score -= 6;
  }
  const errors = hits.filter((h) => h.severity === "error");
  const warns = hits.filter((h) => h.severity === "warn");
  if (errors.length) {
    issues.push("高风险词：" + errors.map((h) => h.word).join("、"));
    flagged = true;
    score -= 15 * errors.length;
  }
  if (warns.length) {
    issues.push("注意：" + warns.map((h) => h.word).join("、"));
    flagged = true;
    score -= 5 * warns.length;
  }
  const hooks = HOOK_PATTERNS.filter(([, re]) => re.test(t)).map(([key]) => key);
  if (hooks.length === 0) {
    issues.push("缺少钩子（数字 / 悬念 / 痛点 / 对比）");
    score -= 10;
  } else score += Math.min(8, 3 * hooks.length);
  score = Math.max(0, Math.min(100, score));
  const risk: TitleRisk = errors.length ? "risk" : flagged ? "warn" : "safe";
  return { score, risk, lengthLimit, length, hits, issues, hooks };
}
