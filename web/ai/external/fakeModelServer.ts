// Test kit: a loopback stand-in for an OpenAI-compatible model service. Each request is recorded and
// answered by the next queued reply: a status with a body, or an event stream written chunk by chunk.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";

export type FakeModelReply =
  | { status: number; body: string; contentType?: string }
  /** Written in order, each chunk on its own; `hang` leaves the stream open at the end. */
  | { chunks: (string | Uint8Array)[]; contentType?: string; hang?: boolean };

export interface FakeModelRequest {
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: Record<string, unknown>;
}

export interface FakeModelServer {
  url: string;
  requests: FakeModelRequest[];
  reply(r: FakeModelReply): void;
  close(): Promise<void>;
}

/** A plain chat-completions reply with `content`. */
export const chatReply = (content: unknown, status = 200): FakeModelReply => ({
  status,
  body: JSON.stringify({ choices: [{ message: { role: "assistant", content } }] }),
});

/** One event-stream frame carrying a delta. */
export const deltaFrame = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;

export async function startFakeModelServer(): Promise<FakeModelServer> {
  const queue: FakeModelReply[] = [];
  const requests: FakeModelRequest[] = [];
  const server: Server = createServer((req, res) => {
    let raw = "";
    req.setEncoding("utf8");
    req.on("data", (c: string) => (raw += c));
    req.on("end", () => {
      requests.push({ path: req.url ?? "", headers: req.headers, body: raw ? (JSON.parse(raw) as Record<string, unknown>) : {} });
      const r = queue.shift() ?? { status: 500, body: "no reply queued" };
      if ("status" in r) {
        res.writeHead(r.status, { "Content-Type": r.contentType ?? "application/json" });
        res.end(r.body);
        return;
      }
      res.writeHead(200, { "Content-Type": r.contentType ?? "text/event-stream" });
      res.flushHeaders();
      void (async () => {
        for (const c of r.chunks) {
          res.write(c);
          // let each chunk leave on its own
          await new Promise((ok) => setImmediate(ok));
        }
        if (!r.hang) res.end();
      })();
    });
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    reply: (r) => queue.push(r),
    close: () =>
      new Promise((ok) => {
        server.closeAllConnections();
        server.close(() => ok());
      }),
  };
}
