// The compliance pass before export: the copy's text, its report, the fix plan per field (title, body,
// tags) and the status the export menu shows.
import type { ComplianceReport } from "./types";
import type { StudioServices } from "./services";
import type { CopyEdit } from "./storage";

type Checks = Pick<StudioServices, "checkXiaohongshu" | "checkWechat" | "autoFix" | "replacementsFor">;

export interface FixRow {
  word: string;
  to: string;
  where: string;
  ok: boolean;
}

export interface FixPlan {
  out: { title: string; body: string; tags: string };
  rows: FixRow[];
  fixed: number;
  manual: number;
}

export interface ExportStatus {
  bad: ComplianceReport["rules"];
  auto: number;
  manual: number;
  grade: string;
  detail: string[];
}

export const tagLine = (tags: string[]) => tags.map((t) => `#${t}`).join(" ");

/** Title (as a heading for articles), body, then the tags. */
export function copyText(copy: CopyEdit, article: boolean): string {
  const head = article ? `# ${copy.title}\n\n` : copy.title ? `${copy.title}\n\n` : "";
  return `${head}${copy.body}\n\n${tagLine(copy.tags)}`;
}

const check = (c: Checks, article: boolean, text: string) => (article ? c.checkWechat(text) : c.checkXiaohongshu(text));

export function complianceReport(c: Checks, copy: CopyEdit, article: boolean): ComplianceReport | null {
  try {
    return check(c, article, copyText(copy, article));
  } catch {
    return null;
  }
}

export function fixPlan(c: Checks, copy: CopyEdit, article: boolean): FixPlan {
  const fields = [
    { key: "title", label: "标题", text: copy.title },
    { key: "body", label: "正文", text: copy.body },
    { key: "tags", label: "标签", text: tagLine(copy.tags) },
  ] as const;
  const plan: FixPlan = { out: { title: copy.title, body: copy.body, tags: tagLine(copy.tags) }, rows: [], fixed: 0, manual: 0 };
  for (const f of fields) {
    if (!f.text) continue;
    try {
      const report = check(c, article, f.text);
      const fix = c.autoFix(f.text, report.matches);
      plan.out[f.key] = fix.text;
      plan.fixed += fix.fixed;
      plan.manual += fix.manual;
      for (const m of report.matches) {
        const to = c.replacementsFor(m.word);
        plan.rows.push({ word: m.word, to: to[0] ?? "", where: f.label, ok: to.length > 0 });
      }
    } catch {
      // the field stays as it is and counts nothing
    }
  }
  return plan;
}

export function exportStatus(report: ComplianceReport | null, plan: FixPlan): ExportStatus | null {
  const bad = (report?.rules ?? []).filter((r) => r.status === "fail" || r.status === "warn");
  if (!bad.length && !plan.fixed && !plan.manual) return null;
  return { bad, auto: plan.fixed, manual: plan.manual, grade: report?.grade ?? "", detail: bad.map((r) => `${r.label}：${r.detail}`) };
}

export const splitTags = (text: string) => text.split(/[\s,，#]+/).filter(Boolean);

/** The shown copy with the plan applied, and what changed. */
export function applyPlan(copy: CopyEdit, plan: FixPlan): { fixed: CopyEdit; changed: Partial<CopyEdit> } {
  const tags = splitTags(plan.out.tags);
  const changed: Partial<CopyEdit> = {};
  if (plan.out.title !== copy.title) changed.title = plan.out.title;
  if (plan.out.body !== copy.body) changed.body = plan.out.body;
  if (tags.join(" ") !== copy.tags.join(" ")) changed.tags = tags;
  return { fixed: { ...copy, ...changed }, changed };
}

export function exportNote(plan: FixPlan, changed: boolean): string {
  if (changed) return `导出前已自动规避 ${plan.fixed} 处` + (plan.manual > 0 ? `，另有 ${plan.manual} 处需手改` : "");
  return plan.manual > 0 ? `有 ${plan.manual} 处需手改，已按当前文字导出` : "";
}
