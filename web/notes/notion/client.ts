// Pushing pages to Notion and checking a token, one request at a time, against the API's address
// (a setting: Notion's public API unless a test points it at a loopback stand-in). The token goes
// only into the Authorization header: never into a message, a log line or storage.
import { isDesktopRuntime } from "../../host";
import type { AnnotationExport } from "../annotations/collect";
import {
  buildNotionBookPages,
  buildNotionRecordPages,
  MAX_BLOCKS_PER_REQUEST,
  NOTION_PROPERTY_NAMES,
  type NotionMode,
  type NotionPagePayload,
  type NotionSettings,
} from "./payloads";

export const DEFAULT_NOTION_API = "https://api.notion.com/v1";
export const NOTION_API_KEY = "qm.export.notion.api";
export const NOTION_VERSION = "2022-06-28";
export const REQUEST_LIMIT_MS = 30_000;
const MAX_ERRORS = 5;

export const MSG_NO_TOKEN = "缺少 Notion Integration Token";
export const MSG_NO_PARENT = "缺少目标页面/数据库 ID";
export const MSG_EMPTY_TOKEN = "请填写 Integration Token";
const MSG_TIMEOUT = "请求超时";
const BROWSER_HINT = "（浏览器可能因跨域限制无法直接访问 Notion，请在桌面端使用）";

export interface NotionPushResult {
  ok: boolean;
  created: number;
  failed: number;
  /** At most five, "第 {n} 条：{text}". */
  errors: string[];
}

export type NotionTokenCheck = { ok: true; name: string } | { ok: false; error: string };

let baseOverride: string | null = null;

/** An https address, or http on this machine (a stand-in under test); without a trailing "/". */
function acceptedBase(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    const u = new URL(url);
    const loopback = u.protocol === "http:" && ["127.0.0.1", "localhost", "[::1]"].includes(u.hostname);
    return u.protocol === "https:" || loopback ? url.replace(/\/+$/, "") : null;
  } catch {
    return null;
  }
}

/** The API's version-1 address: the stored setting when it is acceptable, else Notion's own. */
export function notionApiBase(): string {
  let stored: string | null = null;
  try {
    stored = globalThis.localStorage?.getItem(NOTION_API_KEY) ?? null;
  } catch {
    stored = null;
  }
  return baseOverride ?? acceptedBase(stored) ?? DEFAULT_NOTION_API;
}

/** Points the requests elsewhere (null: back to Notion's own); a refused address changes nothing. */
export function setNotionApiBase(url: string | null): boolean {
  const accepted = url === null ? null : acceptedBase(url);
  if (url !== null && accepted === null) return false;
  const storage = globalThis.localStorage;
  baseOverride = storage ? null : accepted;
  try {
    if (accepted === null) storage?.removeItem(NOTION_API_KEY);
    else storage?.setItem(NOTION_API_KEY, accepted);
  } catch {
    baseOverride = accepted;
  }
  return true;
}

/** What went wrong, with every copy of the token taken out. */
function scrubbed(text: string, token: string): string {
  return token.length >= 4 ? text.split(token).join("***") : text;
}

/** "{code}: {message}" from a JSON error body, else the status number. */
async function responseText(res: Response): Promise<string> {
  try {
    const body = (await res.json()) as { code?: unknown; message?: unknown };
    if (body && typeof body.message === "string") return `${typeof body.code === "string" && body.code ? body.code : res.status}: ${body.message}`;
  } catch {
    // not JSON
  }
  return String(res.status);
}

function thrownText(e: unknown): string {
  if (e instanceof DOMException && e.name === "AbortError") return MSG_TIMEOUT;
  const text = e instanceof Error ? e.message : String(e);
  return e instanceof TypeError && !isDesktopRuntime() ? text + BROWSER_HINT : text;
}

async function request(method: "GET" | "POST" | "PATCH", path: string, token: string, body?: unknown): Promise<Response> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), REQUEST_LIMIT_MS);
  try {
    const headers: Record<string, string> = { Authorization: `Bearer ${token}`, "Notion-Version": NOTION_VERSION };
    if (body !== undefined) headers["Content-Type"] = "application/json";
    return await fetch(notionApiBase() + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body), signal: controller.signal });
  } finally {
    clearTimeout(timer);
  }
}

/** Creates one page; children beyond the first hundred are appended in hundreds. Null when it all went in. */
async function createPage(page: NotionPagePayload, token: string): Promise<string | null> {
  const first = page.children.slice(0, MAX_BLOCKS_PER_REQUEST);
  const res = await request("POST", "/pages", token, { ...page, children: first });
  if (!res.ok) return responseText(res);
  const reply = await res.text().catch(() => "");
  if (page.children.length <= MAX_BLOCKS_PER_REQUEST) return null;
  let id: unknown;
  try {
    id = (JSON.parse(reply) as { id?: unknown } | null)?.id;
  } catch {
    id = undefined;
  }
  if (typeof id !== "string" || id === "") return "页面已创建，但未返回页面 ID，其余内容无法追加";
  for (let at = MAX_BLOCKS_PER_REQUEST; at < page.children.length; at += MAX_BLOCKS_PER_REQUEST) {
    const more = await request("PATCH", `/blocks/${encodeURIComponent(id)}/children`, token, { children: page.children.slice(at, at + MAX_BLOCKS_PER_REQUEST) });
    if (!more.ok) return "页面已创建，但追加内容失败：" + (await responseText(more));
    await more.text().catch(() => "");
  }
  return null;
}

/** Sends the pages of the export one after another; failures do not stop the run. */
export async function pushToNotion(
  e: AnnotationExport,
  settings: NotionSettings,
  mode: NotionMode = "records",
  onProgress?: (done: number, total: number) => void,
): Promise<NotionPushResult> {
  const names = { ...NOTION_PROPERTY_NAMES, ...settings.propNames };
  const token = settings.token.trim();
  if (!token) return { ok: false, created: 0, failed: 0, errors: [MSG_NO_TOKEN] };
  if (!settings.parentId.trim()) return { ok: false, created: 0, failed: 0, errors: [MSG_NO_PARENT] };
  const pages = mode === "books" ? buildNotionBookPages(e, settings) : buildNotionRecordPages(e, settings, names);
  let created = 0;
  let failed = 0;
  const errors: string[] = [];
  for (let i = 0; i < pages.length; i++) {
    let problem: string | null;
    try {
      problem = await createPage(pages[i], token);
    } catch (err) {
      problem = thrownText(err);
    }
    if (problem === null) created++;
    else {
      failed++;
      if (errors.length < MAX_ERRORS) errors.push(`第 ${i + 1} 条：${scrubbed(problem, token)}`);
    }
    onProgress?.(i + 1, pages.length);
  }
  return { ok: failed === 0, created, failed, errors };
}

/** Asks Notion who the token belongs to: the bot owner's name, else the bot's, else "Integration". */
export async function checkNotionToken(tokenInput: string): Promise<NotionTokenCheck> {
  const token = tokenInput.trim();
  if (!token) return { ok: false, error: MSG_EMPTY_TOKEN };
  try {
    const res = await request("GET", "/users/me", token);
    if (!res.ok) return { ok: false, error: `Token 无效或无权限（${scrubbed(await responseText(res), token)}）` };
    const me = (await res.json()) as { name?: unknown; bot?: { owner?: { user?: { name?: unknown } } } };
    const owner = me?.bot?.owner?.user?.name;
    const name = typeof owner === "string" && owner ? owner : typeof me?.name === "string" && me.name ? me.name : "Integration";
    return { ok: true, name };
  } catch (err) {
    return { ok: false, error: scrubbed(thrownText(err), token) };
  }
}
