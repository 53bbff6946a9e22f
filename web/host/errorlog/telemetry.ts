// The local error log: crash, import and render failures kept in local storage (newest 200), scrubbed of
// secrets; sent nowhere unless a report endpoint is configured under `qm.telemetry.endpoint`.
import { scrub, scrubMeta, type MetaValue } from "./scrub";

export type TelemetryKind = "crash" | "import" | "render";
export type TelemetryOs = "windows" | "macos" | "android" | "ios" | "linux" | "unknown";

export interface TelemetryEntry {
  id: string;
  at: number;
  kind: TelemetryKind;
  message: string;
  stack?: string;
  meta?: Record<string, string | number | boolean>;
  appVersion?: string;
  os: TelemetryOs;
}

export interface TelemetryInput {
  kind: TelemetryKind;
  message: string;
  stack?: string;
  meta?: Record<string, MetaValue>;
  appVersion?: string;
}

const KEY_ENABLED = "qm.telemetry.enabled";
const KEY_BUFFER = "qm.telemetry.buffer";
const KEY_DROPPED = "qm.telemetry.dropped";
const KEY_ENDPOINT = "qm.telemetry.endpoint";
const MAX_ENTRIES = 200;

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeKey(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // a full or blocked storage makes the log do nothing
  }
}

export function isTelemetryEnabled(): boolean {
  return readKey(KEY_ENABLED) !== "0";
}

export function setTelemetryEnabled(on: boolean): void {
  writeKey(KEY_ENABLED, on ? "1" : "0");
}

function endpoint(): string | null {
  const url = readKey(KEY_ENDPOINT)?.trim();
  return url ? url : null;
}

export function listTelemetry(): TelemetryEntry[] {
  try {
    const list = JSON.parse(readKey(KEY_BUFFER) ?? "[]");
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

export function droppedTelemetryCount(): number {
  const n = Number.parseInt(readKey(KEY_DROPPED) ?? "0", 10);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

export function clearTelemetry(): void {
  writeKey(KEY_BUFFER, "[]");
  writeKey(KEY_DROPPED, "0");
}

/** The platform from the user agent. iPhone and iPad agents say "like Mac OS X", so they are tested first. */
export function detectOs(ua: string = typeof navigator === "undefined" ? "" : navigator.userAgent): TelemetryOs {
  const has = (s: string) => ua.toLowerCase().includes(s.toLowerCase());
  if (has("Windows")) return "windows";
  if (has("iPhone") || has("iPad")) return "ios";
  if (has("Mac OS")) return "macos";
  if (has("Android")) return "android";
  if (has("Linux")) return "linux";
  return "unknown";
}

let counter = 0;

function send(url: string, entry: TelemetryEntry, keepalive: boolean): Promise<Response> {
  return fetch(url, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(entry),
    keepalive,
  });
}

export function logEvent(input: TelemetryInput): TelemetryEntry | undefined {
  try {
    if (!isTelemetryEnabled()) return undefined;
    const at = Date.now();
    counter += 1;
    const entry: TelemetryEntry = {
      id: "e" + at.toString(36) + counter.toString(36),
      at,
      kind: input.kind,
      message: scrub(input.message),
      os: detectOs(),
    };
    const stack = scrub(input.stack);
    if (stack) entry.stack = stack;
    const meta = scrubMeta(input.meta);
    if (meta) entry.meta = meta;
    if (input.appVersion !== undefined) entry.appVersion = scrub(input.appVersion).slice(0, 32);

    const buffer = [...listTelemetry(), entry];
    const cut = Math.max(0, buffer.length - MAX_ENTRIES);
    writeKey(KEY_BUFFER, JSON.stringify(buffer.slice(cut)));
    if (cut > 0) writeKey(KEY_DROPPED, String(droppedTelemetryCount() + cut));

    const url = endpoint();
    if (url) send(url, entry, true).catch(() => undefined);
    return entry;
  } catch {
    return undefined;
  }
}

/** Sends every buffered entry to the endpoint, one after another; the buffer is kept. */
export async function retryTelemetry(): Promise<{ sent: number; failed: number }> {
  const url = endpoint();
  const entries = listTelemetry();
  let sent = 0;
  let failed = 0;
  if (!url || entries.length === 0) return { sent, failed };
  for (const entry of entries) {
    try {
      await send(url, entry, false);
      sent += 1;
    } catch {
      failed += 1;
    }
  }
  return { sent, failed };
}

export function buildDiagnostics(appVersion: string): string {
  return JSON.stringify(
    {
      generatedAt: new Date().toISOString(),
      appVersion,
      os: detectOs(),
      enabled: isTelemetryEnabled(),
      endpoint: endpoint() ? "(configured)" : "(none)",
      dropped: droppedTelemetryCount(),
      reports: listTelemetry(),
    },
    null,
    2,
  );
}

export function logImportFailure(fileName: string, size: number, format: string, code: string): TelemetryEntry | undefined {
  const last = String(fileName ?? "").split(/[\\/]/).pop() || "file";
  return logEvent({
    kind: "import",
    message: "导入失败：" + code,
    meta: { file: last, size, format: format || "unknown", code },
  });
}

export function logRenderFailure(format: string, page: number, message: string): TelemetryEntry | undefined {
  return logEvent({ kind: "render", message: "渲染失败：" + message, meta: { format, page } });
}
