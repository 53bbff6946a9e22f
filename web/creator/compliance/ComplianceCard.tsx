// The compliance card: the platform check of the text being edited, its rule lines, the flagged words
// grouped with one-click rewrites, and a highlight view. Rewrites go out as requests to the editor.
import { useMemo, useState } from "react";
import { autoFix } from "./autoFix";
import { checkWechat, checkXiaohongshu } from "./checks";
import { BUILTIN_LEXICON } from "./lexicon";
import { splitByMatches } from "./matcher";
import { replacementsFor } from "./replacements";
import type { RuleStatus } from "./report";
import { SEVERITY_RANK, type LexiconEntry, type Severity } from "./types";
import "./compliance.css";

/** What the card asks the editor to do (the caller adds a token so a request is applied once). */
export type ComplianceReplace =
  | { word: string; index: number; length: number; text: string }
  | { word: string; all: true; text: string }
  | { text: ""; fullText: string };

export interface ComplianceCardProps {
  text: string;
  /** "xiaohongshu" selects the 小红书 check; any other platform the 公众号 check. */
  platform: string;
  entries?: readonly LexiconEntry[];
  onReplace?: (request: ComplianceReplace) => void;
}

export const AI_STATEMENT = "本文由 AI 辅助整理，观点与取舍为个人判断。";
const MAX_GROUPS = 12;
const MAX_CANDIDATES = 3;
const STATUS_ICON: Record<RuleStatus, string> = { pass: "✓", warn: "!", fail: "✕", info: "i" };
export const SEVERITY_LABELS: Record<Severity, string> = { error: "高风险", warn: "建议改", info: "提示" };

interface WordGroup {
  word: string;
  count: number;
  index: number;
  length: number;
  severity: Severity;
  category: string;
}

function groupByWord(matches: ReturnType<typeof checkXiaohongshu>["matches"]): WordGroup[] {
  const groups = new Map<string, WordGroup>();
  for (const m of matches) {
    const g = groups.get(m.word);
    if (g) g.count++;
    else groups.set(m.word, { word: m.word, count: 1, index: m.index, length: m.length, severity: m.severity, category: m.category });
  }
  return [...groups.values()].sort((a, b) => SEVERITY_RANK[b.severity] - SEVERITY_RANK[a.severity] || a.index - b.index);
}

export function ComplianceCard({ text, platform, entries = BUILTIN_LEXICON, onReplace }: ComplianceCardProps) {
  const [highlight, setHighlight] = useState(false);
  const empty = !text.trim();
  const { report, fix, groups } = useMemo(() => {
    const check = platform === "xiaohongshu" ? checkXiaohongshu : checkWechat;
    const r = check(empty ? "" : text, { entries });
    return { report: r, fix: autoFix(text, r.matches), groups: groupByWord(r.matches) };
  }, [text, platform, entries, empty]);

  if (empty) {
    return (
      <div className="cmp-card" data-testid="compliance-card">
        <p className="cmp-empty">暂无内容可检查</p>
      </div>
    );
  }
  const { matches } = report;
  return (
    <div className="cmp-card" data-testid="compliance-card">
      <div className="cmp-head">
        <strong>合规自检</strong>
        <span className={`cmp-grade cmp-grade-${report.grade}`} title="综合评分">
          {report.grade} · {report.score}
        </span>
      </div>
      <ul className="cmp-rules">
        {report.rules.map((rule) => (
          <li key={rule.id} className={`cmp-rule cmp-${rule.status}`}>
            <span className="cmp-icon" aria-hidden>
              {STATUS_ICON[rule.status]}
            </span>
            <span className="cmp-rule-label">{rule.label}</span>
            <span className="cmp-rule-detail">{rule.detail}</span>
            {rule.id === "ai" && rule.status === "warn" && onReplace && (
              <button type="button" className="cmp-btn" onClick={() => onReplace({ text: "", fullText: `${text.trimEnd()}\n\n${AI_STATEMENT}` })}>
                插入 AI 声明
              </button>
            )}
          </li>
        ))}
      </ul>
      {matches.length === 0 ? (
        <p className="cmp-clean">
          <span className="cmp-icon cmp-pass" aria-hidden>
            ✓
          </span>
          未命中违规词，可发布（仍建议人工复读一遍）
        </p>
      ) : (
        <>
          <div className="cmp-hits-head">
            <span>
              命中词 {matches.length} 处 / {groups.length} 类
            </span>
            {onReplace && fix.fixed > 0 && (
              <button type="button" className="cmp-btn cmp-fix-all" title="把所有有改写候选的词一次性替换成推荐写法（可撤销）" onClick={() => onReplace({ text: "", fullText: fix.text })}>
                一键改写 {fix.fixed} 处{fix.manual > 0 ? `（${fix.manual} 处需手动）` : ""}
              </button>
            )}
            <button type="button" className="cmp-btn cmp-toggle" onClick={() => setHighlight((v) => !v)}>
              {highlight ? "隐藏高亮" : "查看高亮"}
            </button>
          </div>
          <ul className="cmp-words">
            {groups.slice(0, MAX_GROUPS).map((g) => (
              <WordRow key={g.word} group={g} onReplace={onReplace} />
            ))}
          </ul>
          {groups.length > MAX_GROUPS && <p className="cmp-more">还有 {groups.length - MAX_GROUPS} 类未列出…</p>}
          {highlight && (
            <div className="cmp-highlight" data-testid="cmp-highlight">
              {splitByMatches(text, matches).map((s, i) =>
                s.match ? (
                  <mark key={i} className={`cmp-mark cmp-sev-${s.match.severity}`} title={`${s.match.category}：${s.match.word}`}>
                    {s.text}
                  </mark>
                ) : (
                  <span key={i}>{s.text}</span>
                ),
              )}
            </div>
          )}
        </>
      )}
    </div>
  );
}

function WordRow({ group, onReplace }: { group: WordGroup; onReplace?: ComplianceCardProps["onReplace"] }) {
  const candidates = replacementsFor(group.word).slice(0, MAX_CANDIDATES);
  const one = (replacement: string) => onReplace?.({ word: group.word, index: group.index, length: group.length, text: replacement });
  return (
    <li className={`cmp-word cmp-sev-${group.severity}`}>
      <span className="cmp-chip">{group.word}</span>
      {group.count > 1 && <span className="cmp-count">×{group.count}</span>}
      <span className="cmp-sev">
        {SEVERITY_LABELS[group.severity]} · {group.category}
      </span>
      {onReplace && (
        <span className="cmp-actions">
          {candidates.length === 0 ? (
            <button type="button" className="cmp-btn" onClick={() => one("")}>
              删除
            </button>
          ) : (
            candidates.map((c) => (
              <button key={c} type="button" className="cmp-btn" onClick={() => one(c)}>
                {c ? `改「${c}」` : "删除"}
              </button>
            ))
          )}
          {group.count > 1 && candidates.length > 0 && (
            <button type="button" className="cmp-btn" onClick={() => onReplace({ word: group.word, all: true, text: candidates[0] })}>
              全部替换
            </button>
          )}
        </span>
      )}
    </li>
  );
}
