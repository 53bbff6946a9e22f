// The lint's kinds and severities as the user reads them, and what each severity costs.
import type { Severity } from "../compliance/types";

export type LintKind =
  | "heading-skip"
  | "heading-empty"
  | "heading-too-long"
  | "heading-stack"
  | "heading-missing-h1"
  | "img-alt-missing"
  | "img-alt-filename"
  | "link-vague"
  | "link-bare-url"
  | "list-fake"
  | "table-fake"
  | "scanned-pdf";

const KIND_LABELS: Record<LintKind, string> = {
  "heading-skip": "标题跳级",
  "heading-empty": "空标题",
  "heading-too-long": "标题过长",
  "heading-stack": "标题堆叠",
  "heading-missing-h1": "缺少 H1",
  "img-alt-missing": "图片缺替代文本",
  "img-alt-filename": "alt 是文件名",
  "link-vague": "链接无描述性",
  "link-bare-url": "链接是裸 URL",
  "list-fake": "符号模拟列表",
  "table-fake": "空格模拟表格",
  "scanned-pdf": "扫描版无文字层",
};

/** The label of an issue kind, or the kind itself when it has none. */
export function lintKindLabel(kind: string): string {
  return Object.prototype.hasOwnProperty.call(KIND_LABELS, kind) ? KIND_LABELS[kind as LintKind] : kind;
}

export const LINT_SEVERITY_LABELS: Record<Severity, string> = { error: "必须处理", warn: "建议处理", info: "可优化" };

export const LINT_WEIGHTS: Record<Severity, number> = { error: 12, warn: 5, info: 1 };
