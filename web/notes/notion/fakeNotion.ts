// Tests only: a stand-in for the Notion API on 127.0.0.1. It checks what Notion checks (token,
// version header, JSON body, parents, property schemas, 100 blocks per request, 2,000 characters per
// text element, no lone surrogates), records every request, notes any two requests in flight at
// once, and can be told to answer the next requests with a given status or a dropped connection.
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

export type PropertyType = "title" | "rich_text" | "date";
export type Scripted = { status: number; json?: unknown; text?: string } | "drop";

export interface FakeNotionOptions {
  token?: string;
  /** Answer CORS preflights and let any origin read replies (Notion's API does not). */
  cors?: boolean;
  /** Ids of pages that exist. */
  pages?: string[];
  /** Databases by id: property name → type. */
  databases?: Record<string, Record<string, PropertyType>>;
  botName?: string;
  /** The user who owns the bot; none for a bot the workspace owns. */
  ownerName?: string;
}

export interface RecordedRequest {
  method: string;
  path: string;
  headers: IncomingMessage["headers"];
  body: unknown;
}

export interface CreatedPage {
  id: string;
  parent: Record<string, string>;
  properties: Record<string, unknown>;
  children: unknown[];
}

export interface FakeNotion {
  /** The version-1 address, "http://127.0.0.1:PORT/v1". */
  base: string;
  requests: RecordedRequest[];
  created: CreatedPage[];
  /** Broken rules a real Notion would not even see (two requests at once). */
  violations: string[];
  script(...answers: Scripted[]): void;
  close(): Promise<void>;
}

const VERSION = "2022-06-28";
const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

class Refusal {
  constructor(
    readonly status: number,
    readonly code: string,
    readonly message: string,
  ) {}
}
const invalid = (message: string) => new Refusal(400, "validation_error", message);

/** Every rich-text array inside a value: element count and contents within Notion's limits. */
function checkTexts(value: unknown, where: string): void {
  if (Array.isArray(value)) {
    value.forEach((v, i) => checkTexts(v, `${where}[${i}]`));
    return;
  }
  if (!value || typeof value !== "object") return;
  for (const [k, v] of Object.entries(value)) {
    if ((k === "rich_text" || k === "title") && Array.isArray(v)) {
      if (v.length > 100) throw invalid(`${where}.${k}.length should be ≤ 100, instead was ${v.length}.`);
      for (const el of v as { text?: { content?: unknown } }[]) {
        const content = el?.text?.content;
        if (typeof content !== "string") throw invalid(`${where}.${k}[].text.content should be a string.`);
        if (content.length > 2000) throw invalid(`${where}.${k}[].text.content.length should be ≤ 2000, instead was ${content.length}.`);
        if (LONE_SURROGATE.test(content)) throw invalid(`${where}.${k}[].text.content holds a lone surrogate.`);
      }
    } else checkTexts(v, `${where}.${k}`);
  }
}

function checkChildren(children: unknown): unknown[] {
  if (children === undefined) return [];
  if (!Array.isArray(children)) throw invalid("body.children should be an array.");
  if (children.length > 100) throw invalid(`body.children.length should be ≤ 100, instead was ${children.length}.`);
  for (const b of children as { object?: unknown; type?: unknown }[]) {
    if (b?.object !== "block" || typeof b.type !== "string" || !(b.type in b)) throw invalid("body.children[] should be a block.");
  }
  checkTexts(children, "body.children");
  return children;
}

export async function startFakeNotion(options: FakeNotionOptions = {}): Promise<FakeNotion> {
  const token = options.token ?? "secret_fake_token";
  const pages = new Set(options.pages ?? []);
  const databases = options.databases ?? {};
  const requests: RecordedRequest[] = [];
  const created: CreatedPage[] = [];
  const violations: string[] = [];
  const queue: Scripted[] = [];
  let inFlight = 0;
  let nextId = 1;

  function corsHeaders(req: IncomingMessage): Record<string, string> {
    return options.cors ? { "Access-Control-Allow-Origin": req.headers.origin ?? "*" } : {};
  }

  function send(req: IncomingMessage, res: ServerResponse, status: number, body: unknown): void {
    res.writeHead(status, { "Content-Type": "application/json", ...corsHeaders(req) }).end(JSON.stringify(body));
  }

  function createPage(body: Record<string, unknown>): CreatedPage {
    const parent = body.parent as Record<string, unknown> | undefined;
    const keys = parent && typeof parent === "object" ? Object.keys(parent) : [];
    if (keys.length !== 1 || !["page_id", "database_id"].includes(keys[0]) || typeof parent![keys[0]] !== "string") {
      throw invalid("body.parent should be an object with page_id or database_id.");
    }
    const id = parent![keys[0]] as string;
    const properties = (body.properties ?? {}) as Record<string, unknown>;
    if (typeof properties !== "object" || Array.isArray(properties)) throw invalid("body.properties should be an object.");
    checkTexts(properties, "body.properties");
    if (keys[0] === "page_id") {
      if (!pages.has(id)) throw new Refusal(404, "object_not_found", `Could not find page with ID: ${id}.`);
      const names = Object.keys(properties);
      if (names.length !== 1 || names[0] !== "title" || !Array.isArray((properties.title as { title?: unknown })?.title)) {
        throw invalid(`A page whose parent is a page takes only the title property; got ${names.join(", ") || "none"}.`);
      }
    } else {
      const schema = databases[id];
      if (!schema) throw new Refusal(404, "object_not_found", `Could not find database with ID: ${id}.`);
      let titles = 0;
      for (const [name, value] of Object.entries(properties)) {
        const type = schema[name];
        if (!type) throw invalid(`${name} is not a property that exists.`);
        const given = value && typeof value === "object" ? Object.keys(value) : [];
        if (given.length !== 1 || given[0] !== type) throw invalid(`${name} is expected to be ${type}.`);
        if (type === "title") titles++;
        if (type === "date" && typeof (value as { date?: { start?: unknown } }).date?.start !== "string") throw invalid(`${name}.date.start should be a string.`);
      }
      if (titles !== 1) throw invalid("Title is not provided.");
    }
    const page = { id: `00000000-0000-4000-8000-${String(nextId++).padStart(12, "0")}`, parent: parent as Record<string, string>, properties, children: [...checkChildren(body.children)] };
    pages.add(page.id);
    created.push(page);
    return page;
  }

  function answer(req: IncomingMessage, path: string, body: unknown): { status: number; json: unknown } {
    if (req.headers.authorization !== `Bearer ${token}`) throw new Refusal(401, "unauthorized", "API token is invalid.");
    if (req.headers["notion-version"] !== VERSION) throw new Refusal(400, "missing_version", "Notion-Version header failed validation.");
    if (req.method === "GET" && path === "/v1/users/me") {
      const owner = options.ownerName ? { type: "user", user: { object: "user", name: options.ownerName } } : { type: "workspace", workspace: true };
      return { status: 200, json: { object: "user", id: "bot-1", type: "bot", name: options.botName ?? null, bot: { owner } } };
    }
    if (req.method === "POST" || req.method === "PATCH") {
      if (!String(req.headers["content-type"] ?? "").startsWith("application/json")) throw invalid("Content-Type should be application/json.");
      if (body === undefined) throw new Refusal(400, "invalid_json", "Error parsing JSON body.");
    }
    if (req.method === "POST" && path === "/v1/pages") {
      const page = createPage(body as Record<string, unknown>);
      return { status: 200, json: { object: "page", id: page.id } };
    }
    const append = /^\/v1\/blocks\/([^/]+)\/children$/.exec(path);
    if (req.method === "PATCH" && append) {
      const page = created.find((p) => p.id === decodeURIComponent(append[1]));
      if (!page) throw new Refusal(404, "object_not_found", `Could not find block with ID: ${append[1]}.`);
      const children = checkChildren((body as { children?: unknown }).children);
      page.children.push(...children);
      return { status: 200, json: { object: "list", results: children } };
    }
    throw new Refusal(400, "invalid_request_url", "Invalid request URL.");
  }

  const server = createServer((req, res) => {
    if (req.method === "OPTIONS") {
      if (!options.cors) return void res.writeHead(400).end();
      return void res
        .writeHead(204, {
          ...corsHeaders(req),
          "Access-Control-Allow-Methods": "GET, POST, PATCH",
          "Access-Control-Allow-Headers": "Authorization, Notion-Version, Content-Type",
        })
        .end();
    }
    inFlight++;
    if (inFlight > 1) violations.push(`${inFlight} requests in flight at ${req.method} ${req.url}`);
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      const text = Buffer.concat(chunks).toString("utf8");
      let body: unknown;
      try {
        body = text ? JSON.parse(text) : undefined;
      } catch {
        body = undefined;
      }
      const path = (req.url ?? "").split("?")[0];
      requests.push({ method: req.method ?? "", path, headers: req.headers, body });
      const finish = () => {
        inFlight--;
      };
      const scripted = queue.shift();
      if (scripted === "drop") {
        finish();
        req.socket.destroy();
        return;
      }
      // a little later, so that a second request sent without waiting would overlap this one
      setTimeout(() => {
        finish();
        if (scripted) {
          if (scripted.text !== undefined) res.writeHead(scripted.status, { "Content-Type": "text/plain", ...corsHeaders(req) }).end(scripted.text);
          else send(req, res, scripted.status, scripted.json ?? {});
          return;
        }
        try {
          const out = answer(req, path, body);
          send(req, res, out.status, out.json);
        } catch (e) {
          if (!(e instanceof Refusal)) throw e;
          send(req, res, e.status, { object: "error", status: e.status, code: e.code, message: e.message });
        }
      }, 5);
    });
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}/v1`,
    requests,
    created,
    violations,
    script: (...answers) => void queue.push(...answers),
    close: () =>
      new Promise<void>((ok) => {
        server.closeAllConnections();
        server.close(() => ok());
      }),
  };
}
