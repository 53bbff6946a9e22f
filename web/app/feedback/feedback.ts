// The user's feedback, kept on this device only: records, the text export, the issue report and the
// diagnostics record. Every text the user typed is scrubbed before it is kept or shown in a report.
import { buildDiagnostics, detectOs, isTelemetryEnabled, listTelemetry, scrub, scrubText, type TelemetryOs } from "../../host/errorlog";
import { defaultStorage, readJsonList, readText, writeJson, writeText } from "../../store/localKeys";

export const FEEDBACK_KEY = "qm.feedback.list";
export const APP_VERSION_KEY = "qm.app.version";

export type FeedbackKind = "bug" | "feature" | "praise" | "other";

export interface FeedbackRecord {
  id: string;
  kind: FeedbackKind;
  title: string;
  detail: string;
  contact?: string;
  at: number;
  appVersion: string;
  os: SystemName;
  status: "submitted";
}

export interface FeedbackInput {
  kind: FeedbackKind;
  title: string;
  detail: string;
  contact?: string;
  appVersion?: string;
}

/** Lengths kept after scrubbing. */
export const FEEDBACK_LIMITS = { title: 120, detail: 4000, contact: 120 } as const;

/** A typed text scrubbed, then cut to its own limit (not the error log's shorter one). */
function clean(text: string | undefined, field: keyof typeof FEEDBACK_LIMITS): string {
  return scrubText(text).slice(0, FEEDBACK_LIMITS[field]);
}

/** Log entries shown in an issue report, and the length of each message there. */
const REPORT_LOG_ENTRIES = 5;
const REPORT_LOG_CHARS = 120;
const NO_LOG_LINE = "（无最近错误记录，或错误上报已关闭）";

export type SystemName = "Windows" | "iOS" | "macOS" | "Android" | "Linux" | "unknown";

const SYSTEM_NAMES: Record<TelemetryOs, SystemName> = {
  windows: "Windows",
  ios: "iOS",
  macos: "macOS",
  android: "Android",
  linux: "Linux",
  unknown: "unknown",
};

/** The system name from the user agent (the error log's rules), as the reports spell it. */
export function systemName(ua?: string): SystemName {
  return SYSTEM_NAMES[detectOs(ua)];
}

export function setAppVersion(version: string): void {
  writeText(defaultStorage(), APP_VERSION_KEY, version);
}

export function getAppVersion(): string {
  return readText(defaultStorage(), APP_VERSION_KEY) || "0.0.0";
}

const localTime = (at: number) => new Date(at).toLocaleString();

let counter = 0;

export function addFeedback(input: FeedbackInput): FeedbackRecord {
  const at = Date.now();
  counter += 1;
  const record: FeedbackRecord = {
    id: "f" + at.toString(36) + counter.toString(36),
    kind: input.kind,
    title: clean(input.title, "title"),
    detail: clean(input.detail, "detail"),
    at,
    appVersion: scrub(input.appVersion ?? getAppVersion()),
    os: systemName(),
    status: "submitted",
  };
  if (input.contact !== undefined) record.contact = clean(input.contact, "contact");
  writeJson(defaultStorage(), FEEDBACK_KEY, [...listFeedback(), record]);
  return record;
}

/** The kept records, oldest first. */
export function listFeedback(): FeedbackRecord[] {
  return readJsonList<FeedbackRecord>(defaultStorage(), FEEDBACK_KEY);
}

export function removeFeedback(id: string): void {
  writeJson(
    defaultStorage(),
    FEEDBACK_KEY,
    listFeedback().filter((r) => r.id !== id),
  );
}

/** Every record as one text, to send on by hand. */
export function exportFeedback(): string {
  const list = listFeedback();
  if (list.length === 0) return "（暂无反馈记录）";
  return list
    .map((r) => [`--- ${localTime(r.at)} · ${r.kind}`, "标题：" + r.title, "描述：" + r.detail, `版本：${r.appVersion} / ${r.os}`].join("\n"))
    .join("\n\n");
}

/** The last entries of the local error log, one line each; one fixed line when logging is off or empty. */
function recentLogLines(): string[] {
  const entries = isTelemetryEnabled() ? listTelemetry().slice(-REPORT_LOG_ENTRIES) : [];
  if (entries.length === 0) return [NO_LOG_LINE];
  return entries.map((e) => `- [${localTime(e.at)}] ${e.kind}: ${scrub(e.message).slice(0, REPORT_LOG_CHARS)}`);
}

/** The issue report for the inputs: version, system, the texts and the recent error log, all scrubbed. */
export function buildIssueTemplate(input: FeedbackInput): string {
  const lines = [
    "类型：" + input.kind,
    "应用版本：" + scrub(input.appVersion ?? getAppVersion()),
    "系统：" + systemName(),
    "问题标题：" + clean(input.title, "title"),
    "",
    "问题描述：",
    clean(input.detail, "detail"),
    "",
    "最近错误日志（已脱敏，最多 5 条）：",
    ...recentLogLines(),
  ];
  if (input.contact) lines.push("", "联系方式：" + clean(input.contact, "contact"));
  return lines.join("\n");
}

/** The error log's diagnostics record for the stored application version, as indented JSON. */
export function exportDiagnostics(): string {
  return buildDiagnostics(getAppVersion());
}
