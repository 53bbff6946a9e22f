// The three sync requests to the cloud service: push envelopes, pull what changed since a cursor, fetch
// chosen ids. Each sends the bearer token (while one is set) and the device headers, and gives up after 20 s.
import { getAuthToken } from "./auth";
import { joinUrl, timeoutSignal } from "./cloudBase";
import { deviceHeaders } from "./device";
import { SYNC_MESSAGES as M } from "./messages";
import type { SyncEnvelope } from "./crypto";

const REQUEST_TIMEOUT_MS = 20_000;

/** A record as pushed: its own fields in the clear beside its encrypted whole. */
export interface PushedRecord {
  id: string;
  cipher: SyncEnvelope;
  updatedAt: number;
  deviceId: string;
  type: string;
}

/** What pull and fetch give: only `cipher` is read. */
export interface RemoteEnvelope {
  cipher?: unknown;
}

export interface PullReply {
  records: RemoteEnvelope[];
  cursor: string;
  hasMore: boolean;
}

export interface SyncTransport {
  push(serverUrl: string, accountId: string, records: PushedRecord[], since: string): Promise<{ cursor: string; accepted: number }>;
  pull(serverUrl: string, accountId: string, since: string): Promise<PullReply>;
  fetch(serverUrl: string, accountId: string, ids: string[]): Promise<RemoteEnvelope[]>;
}

export interface TransportDeps {
  fetch?: typeof fetch;
  token?: () => string;
  headers?: () => Record<string, string>;
}

/** Errors with these messages stop automatic runs instead of being retried. */
export const DEVICE_REVOKED = "device_revoked";
export const DEVICE_LIMIT = "device_limit_exceeded";

async function failure(res: Response, prefix: string): Promise<Error> {
  if (res.status === 401) return new Error(M.unauthorized);
  if (res.status === 403) {
    let code = "";
    try {
      const body = (await res.json()) as { error?: unknown };
      code = typeof body?.error === "string" ? body.error : "";
    } catch {
      code = "";
    }
    return new Error(code === DEVICE_REVOKED || code === DEVICE_LIMIT ? code : M.forbidden);
  }
  return new Error(prefix + res.status);
}

async function jsonOf(res: Response): Promise<Record<string, unknown>> {
  try {
    const v = (await res.json()) as unknown;
    return v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export function createSyncTransport(deps: TransportDeps = {}): SyncTransport {
  const doFetch = deps.fetch ?? ((input, init) => fetch(input, init));
  const token = deps.token ?? getAuthToken;
  const extra = deps.headers ?? deviceHeaders;
  const headers = () => {
    const t = token();
    return { "Content-Type": "application/json", ...(t ? { Authorization: "Bearer " + t } : {}), ...extra() };
  };
  const post = (serverUrl: string, path: string, body: unknown) =>
    doFetch(joinUrl(serverUrl, path), { method: "POST", headers: headers(), body: JSON.stringify(body), signal: timeoutSignal(REQUEST_TIMEOUT_MS) });

  return {
    async push(serverUrl, accountId, records, since) {
      const res = await post(serverUrl, "/api/sync/push", { accountId, since: since || null, records });
      if (!res.ok) throw await failure(res, M.pushFailed);
      const body = await jsonOf(res);
      return {
        cursor: typeof body.cursor === "string" ? body.cursor : "",
        accepted: typeof body.accepted === "number" ? body.accepted : records.length,
      };
    },
    async pull(serverUrl, accountId, since) {
      const query = "?accountId=" + encodeURIComponent(accountId) + "&since=" + encodeURIComponent(since ?? "");
      const res = await doFetch(joinUrl(serverUrl, "/api/sync/pull") + query, {
        method: "GET",
        headers: headers(),
        cache: "no-store",
        signal: timeoutSignal(REQUEST_TIMEOUT_MS),
      });
      if (!res.ok) throw await failure(res, M.pullFailed);
      const body = await jsonOf(res);
      return {
        records: Array.isArray(body.records) ? (body.records as RemoteEnvelope[]) : [],
        cursor: typeof body.cursor === "string" ? body.cursor : "",
        hasMore: body.hasMore === true,
      };
    },
    async fetch(serverUrl, accountId, ids) {
      if (ids.length === 0) return [];
      const res = await post(serverUrl, "/api/sync/fetch", { accountId, ids });
      if (!res.ok) throw await failure(res, M.fetchFailed);
      const body = await jsonOf(res);
      return Array.isArray(body.records) ? (body.records as RemoteEnvelope[]) : [];
    },
  };
}
