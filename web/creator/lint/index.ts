// Document lint: the structure and accessibility check of a book's blocks.
export { lintDocument, type LintBlock, type LintIssue, type LintOptions, type LintResult, type LintStats } from "./lintDocument";
export { LINT_SEVERITY_LABELS, LINT_WEIGHTS, lintKindLabel, type LintKind } from "./labels";
