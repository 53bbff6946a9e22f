// Test kit: a loopback stand-in for the cloud service (accounts and sync), on Node's http. It keeps only
// what it receives, records every request, and lets a test inject failures, expire tokens and revoke
// devices. Use it on its own port (`startFakeCloud`) or as a route beside a served page (`createFakeCloud`).
import { createHash, randomBytes } from "node:crypto";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import { createFakeCloudAi, type FakeCloudAi } from "./fakeCloudAi";

export interface FakeReply {
  status: number;
  /** a JSON value, or a raw text with `raw` */
  body?: unknown;
  raw?: string;
}

export interface FakeRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
}

interface Account {
  id: string;
  email: string;
  passwordDigest: string;
}

interface StoredRecord {
  id: string;
  cipher: unknown;
  updatedAt: unknown;
  deviceId: unknown;
  type: unknown;
  seq: number;
}

export interface FakeCloud {
  /** Handles /api/… requests (true) and leaves the rest (false): a route for a page server. */
  handle(req: IncomingMessage, res: ServerResponse): boolean;
  requests: FakeRequest[];
  /** Answers the next request to `path` with `reply` instead of serving it (queued, once each). */
  failNext(path: string, reply: FakeReply): void;
  /** Makes a token (every token when none is given) answer 401 from now on. */
  expireTokens(token?: string): void;
  revokeDevice(deviceId: string): void;
  /** Devices allowed per account (unlimited by default). */
  deviceLimit: number;
  /** Records per pull reply. */
  pullPageSize: number;
  /** Adds an account directly (the password is kept only as a digest). */
  addAccount(email: string, password: string): string;
  /** A fresh token of the account with this email (added when unknown), as after a sign-in. */
  tokenFor(email: string): string;
  /** Everything the service keeps, as one text (for "no plaintext" checks). */
  dump(): string;
  /** The stored records of an account, oldest first. */
  records(accountId: string): StoredRecord[];
  /** The AI and book-asset endpoints (fakeCloudAi.ts). */
  ai: FakeCloudAi;
  /** The `extra` of the compliance word list's reply (any JSON value; an empty list at first). */
  wordlist: unknown;
}

const digest = (text: string) => createHash("sha256").update(text).digest("hex");

function send(res: ServerResponse, reply: FakeReply): void {
  if (reply.raw !== undefined) {
    res.writeHead(reply.status, { "Content-Type": "text/plain" }).end(reply.raw);
  } else if (reply.body === undefined) {
    res.writeHead(reply.status).end();
  } else {
    res.writeHead(reply.status, { "Content-Type": "application/json" }).end(JSON.stringify(reply.body));
  }
}

async function readBody(req: IncomingMessage): Promise<unknown> {
  const chunks: Buffer[] = [];
  for await (const c of req) chunks.push(c as Buffer);
  const text = Buffer.concat(chunks).toString("utf8");
  if (!text) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

export function createFakeCloud(): FakeCloud {
  const accounts = new Map<string, Account>(); // by email
  const tokens = new Map<string, string>(); // token -> account id
  const expired = new Set<string>();
  let allExpired = false;
  const devices = new Map<string, Set<string>>(); // account id -> device ids
  const revoked = new Set<string>();
  const store = new Map<string, Map<string, StoredRecord>>(); // account id -> record id -> record
  const failures = new Map<string, FakeReply[]>();
  let seq = 0;

  const ai = createFakeCloudAi({
    accountOf: (req) => {
      const who = tokenAccount(req);
      return "status" in who ? null : who.accountId;
    },
    send: (res, status, body) => send(res, { status, body }),
  });

  const fake: FakeCloud = {
    ai: ai.ai,
    wordlist: [],
    requests: [],
    deviceLimit: Infinity,
    pullPageSize: 500,
    handle(req, res) {
      const url = new URL(req.url ?? "/", "http://fake");
      if (!url.pathname.startsWith("/api/")) return false;
      // a page of another origin (the desktop's app scheme) may call it, as it may call the real service
      res.setHeader("Access-Control-Allow-Origin", req.headers.origin ?? "*");
      res.setHeader("Access-Control-Allow-Headers", "Content-Type, Authorization, Accept, Last-Event-ID, X-Idempotency-Key, X-Device-Id, X-Device-Name, X-Device-Platform");
      res.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
      if (req.method === "OPTIONS") {
        res.writeHead(204).end();
        return true;
      }
      void serve(req, res, url).catch((e) => send(res, { status: 500, body: { message: String(e) } }));
      return true;
    },
    failNext(path, reply) {
      failures.set(path, [...(failures.get(path) ?? []), reply]);
    },
    expireTokens(token) {
      if (token === undefined) allExpired = true;
      else expired.add(token);
    },
    revokeDevice(deviceId) {
      revoked.add(deviceId);
    },
    addAccount(email, password) {
      const id = "acc_" + randomBytes(6).toString("hex");
      accounts.set(email, { id, email, passwordDigest: digest(password) });
      return id;
    },
    tokenFor(email) {
      if (!accounts.has(email)) fake.addAccount(email, randomBytes(8).toString("hex"));
      return issueToken(accounts.get(email)!).token;
    },
    dump() {
      return JSON.stringify({
        accounts: [...accounts.values()],
        devices: [...devices].map(([a, d]) => [a, [...d]]),
        records: [...store].map(([a, m]) => [a, [...m.values()]]),
      });
    },
    records(accountId) {
      return [...(store.get(accountId)?.values() ?? [])].sort((a, b) => a.seq - b.seq);
    },
  };

  function issueToken(account: Account) {
    const token = "tok_" + randomBytes(16).toString("hex");
    tokens.set(token, account.id);
    return { token, accountId: account.id, email: account.email };
  }

  // The account of a request's bearer token, or the reply that refuses it.
  function tokenAccount(req: IncomingMessage): { accountId: string } | FakeReply {
    const auth = req.headers.authorization ?? "";
    const token = auth.startsWith("Bearer ") ? auth.slice(7) : "";
    const accountId = tokens.get(token);
    if (!accountId || allExpired || expired.has(token)) return { status: 401, body: { message: "unauthorized" } };
    return { accountId };
  }

  // The signed-in account of a sync request, or the reply that refuses it.
  function authorise(req: IncomingMessage): { accountId: string } | FakeReply {
    const account = tokenAccount(req);
    if ("status" in account) return account;
    const { accountId } = account;
    const deviceId = String(req.headers["x-device-id"] ?? "");
    if (revoked.has(deviceId)) return { status: 403, body: { error: "device_revoked" } };
    const known = devices.get(accountId) ?? new Set<string>();
    if (!known.has(deviceId)) {
      if (known.size >= fake.deviceLimit) return { status: 403, body: { error: "device_limit_exceeded" } };
      known.add(deviceId);
      devices.set(accountId, known);
    }
    return { accountId };
  }

  async function serve(req: IncomingMessage, res: ServerResponse, url: URL): Promise<void> {
    const body = await readBody(req);
    const headers: Record<string, string> = {};
    for (const [k, v] of Object.entries(req.headers)) if (typeof v === "string") headers[k] = v;
    fake.requests.push({ method: req.method ?? "GET", path: url.pathname, headers, body });
    const injected = failures.get(url.pathname)?.shift();
    if (injected) return send(res, injected);

    const b = (body && typeof body === "object" ? body : {}) as Record<string, unknown>;
    const email = typeof b.email === "string" ? b.email : "";
    const password = typeof b.password === "string" ? b.password : "";
    switch (`${req.method} ${url.pathname}`) {
      case "GET /api/compliance/wordlist":
        return send(res, { status: 200, body: { extra: fake.wordlist } });
      case "POST /api/auth/login": {
        const account = accounts.get(email);
        if (!account) return send(res, { status: 404 });
        if (account.passwordDigest !== digest(password)) return send(res, { status: 401, body: { message: "账号或密码错误" } });
        return send(res, { status: 200, body: issueToken(account) });
      }
      case "POST /api/auth/register": {
        if (!email || password.length < 8) return send(res, { status: 400, body: { message: "bad request" } });
        if (accounts.has(email)) return send(res, { status: 409, body: { message: "该账号已注册" } });
        fake.addAccount(email, password);
        return send(res, { status: 200, body: issueToken(accounts.get(email)!) });
      }
    }
    if (await ai.serve(req, res, url.pathname, body)) return;

    const who = authorise(req);
    if ("status" in who) return send(res, who);
    const mine = store.get(who.accountId) ?? new Map<string, StoredRecord>();
    store.set(who.accountId, mine);
    const claimed = req.method === "GET" ? url.searchParams.get("accountId") : b.accountId;
    if (claimed !== who.accountId) return send(res, { status: 403, body: { error: "account_mismatch" } });

    switch (`${req.method} ${url.pathname}`) {
      case "POST /api/sync/push": {
        const records = Array.isArray(b.records) ? (b.records as Record<string, unknown>[]) : [];
        for (const r of records) {
          if (typeof r?.id !== "string") continue;
          mine.set(r.id, { id: r.id, cipher: r.cipher, updatedAt: r.updatedAt, deviceId: r.deviceId, type: r.type, seq: ++seq });
        }
        return send(res, { status: 200, body: { cursor: String(seq), accepted: records.length } });
      }
      case "GET /api/sync/pull": {
        const since = Number(url.searchParams.get("since") || 0) || 0;
        const newer = fake.records(who.accountId).filter((r) => r.seq > since);
        const page = newer.slice(0, fake.pullPageSize);
        const cursor = page.length ? String(page[page.length - 1].seq) : String(Math.max(since, 0));
        const records = page.map(({ seq: _seq, ...r }) => r);
        return send(res, { status: 200, body: { records, cursor, hasMore: newer.length > page.length } });
      }
      case "POST /api/sync/fetch": {
        const ids = Array.isArray(b.ids) ? b.ids : [];
        const records = ids.flatMap((id) => {
          const r = typeof id === "string" ? mine.get(id) : undefined;
          if (!r) return [];
          const { seq: _seq, ...rest } = r;
          return [rest];
        });
        return send(res, { status: 200, body: { records } });
      }
    }
    return send(res, { status: 404, body: { message: "not found" } });
  }

  return fake;
}

export interface RunningFakeCloud extends FakeCloud {
  /** "http://127.0.0.1:<port>" */
  url: string;
  close(): Promise<void>;
}

/** The fake on its own loopback port. */
export async function startFakeCloud(): Promise<RunningFakeCloud> {
  const fake = createFakeCloud();
  const server = createServer((req, res) => {
    if (!fake.handle(req, res)) res.writeHead(404).end();
  });
  // a client whose event loop was busy may reuse an idle connection just as the server would drop it
  server.keepAliveTimeout = 60_000;
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address() as { port: number };
  return Object.assign(fake, {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((ok) => {
        server.closeAllConnections();
        server.close(() => ok());
      }),
  });
}
