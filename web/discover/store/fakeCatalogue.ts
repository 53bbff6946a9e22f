// A loopback stand-in for the catalogues and the relay, for tests: answers from a route table, records
// every request, and allows any origin (the page that calls it is cross-origin).
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";

export interface FakeReply {
  status?: number;
  json?: unknown;
  body?: Uint8Array | string;
  type?: string;
  /** Never answers (for time-out cases). */
  hang?: boolean;
}

export type FakeRoute = (url: URL, req: IncomingMessage) => FakeReply | undefined;

export interface FakeCatalogue {
  /** "http://127.0.0.1:<port>" */
  origin: string;
  /** Path and query of every request, in order. */
  requests: string[];
  close(): Promise<void>;
}

export async function startFakeCatalogue(route: FakeRoute): Promise<FakeCatalogue> {
  const requests: string[] = [];
  const hanging = new Set<ServerResponse>();
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    requests.push(url.pathname + url.search);
    res.setHeader("Access-Control-Allow-Origin", "*");
    const reply = route(url, req) ?? { status: 404, body: "not found" };
    if (reply.hang) {
      hanging.add(res);
      return;
    }
    if (reply.json !== undefined) {
      res.writeHead(reply.status ?? 200, { "Content-Type": "application/json" }).end(JSON.stringify(reply.json));
      return;
    }
    res.writeHead(reply.status ?? 200, { "Content-Type": reply.type ?? "application/octet-stream" }).end(reply.body ?? "");
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const port = (server.address() as { port: number }).port;
  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    close: () =>
      new Promise<void>((ok) => {
        for (const res of hanging) res.destroy();
        server.closeAllConnections?.();
        server.close(() => ok());
      }),
  };
}
