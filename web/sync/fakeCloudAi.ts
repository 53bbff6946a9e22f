// Test kit: the AI and book-asset endpoints of the loopback cloud fake (see fakeCloud.ts). Chat and
// polish answer from a replaceable model, streamed as server-sent events; a breakdown becomes a run of
// numbered events that a stream replays after `Last-Event-ID`, or a task that advances on every poll.
// A test can script the raw pieces of the next reply, cut or stall the next run stream, and fail tasks.
import type { IncomingMessage, ServerResponse } from "node:http";

type Json = Record<string, unknown>;

export interface FakeRunChapter {
  idx: number;
  title: string;
  content: string;
}

export interface FakeRun {
  runId: string;
  key: string;
  body: Json;
  chapters: FakeRunChapter[];
  /** every event of the run, numbered from 1 */
  events: { id: number; data: Json }[];
  /** the highest event number sent so far */
  sent: number;
}

export interface FakeTask {
  taskId: string;
  run: FakeRun;
  status: "running" | "done" | "failed" | "cancelled";
  done: number;
  error?: string;
}

export interface FakeStreamScript {
  /** raw pieces of the body, written one by one */
  pieces: (string | Uint8Array)[];
  /** "text/event-stream" unless given */
  contentType?: string;
  status?: number;
  /** keep the reply open after the last piece */
  hang?: boolean;
}

export interface FakeCloudAi {
  /** The model: the answer to a chat or polish body (default: "答：" + user, or "润色：" + text). */
  model(path: string, body: Json): string;
  /** Replies to the next request to `path` with these raw pieces instead of the model (queued, once each). */
  scriptNext(path: string, script: FakeStreamScript): void;
  /** The next run stream is cut off (connection destroyed) right after the event with this number. */
  cutNextStreamAfter(id: number): void;
  /** The next run stream goes silent, still open, after the event with this number (0: before any). */
  stallNextStreamAfter(id: number): void;
  /** Writes a chapter's breakdown from its paragraph (default: its first line as a "## " heading and two points). */
  writeChapter(paragraph: string, idx: number, body: Json): FakeRunChapter;
  /** Chapters a task finishes per status query. */
  taskStep: number;
  runs: Map<string, FakeRun>;
  tasks: Map<string, FakeTask>;
  /** Stored book assets by account id, then book id. */
  assets: Map<string, Map<string, Json>>;
}

export interface FakeAiContext {
  /** The signed-in account of a request, or null when its token is refused. */
  accountOf(req: IncomingMessage): string | null;
  send(res: ServerResponse, status: number, body?: unknown): void;
}

const SSE = "text/event-stream";

/** Writes the pieces one at a time, each after the previous one left, so they cross the wire apart. */
async function writePieces(res: ServerResponse, pieces: (string | Uint8Array)[]): Promise<boolean> {
  for (const p of pieces) {
    if (res.destroyed) return false;
    res.write(p);
    await new Promise((ok) => setImmediate(ok));
  }
  return !res.destroyed;
}

const frame = (data: unknown, id?: number) => (id ? `id: ${id}\n` : "") + `data: ${JSON.stringify(data)}\n\n`;

/** An answer cut into three pieces of deltas, then "done". */
function deltaFrames(answer: string): string[] {
  const third = Math.ceil(answer.length / 3) || 1;
  const out: string[] = [];
  for (let i = 0; i < answer.length; i += third) out.push(frame({ delta: answer.slice(i, i + third) }));
  out.push(frame({ done: true }));
  return out;
}

function writeChapter(p: string, idx: number): FakeRunChapter {
  const title = p.split("\n")[0].slice(0, 16);
  return { idx, title, content: `## ${title}\n\n- 要点：${p.slice(0, 60).replace(/\s+/g, " ")}\n- 共 ${p.length} 字` };
}

function runEvents(chapters: FakeRunChapter[]): { id: number; data: Json }[] {
  const data: Json[] = [{ type: "stage", stage: "thinking", note: "正在通读全书" }];
  chapters.forEach((c, i) => {
    const half = Math.ceil(c.content.length / 2);
    data.push(
      { type: "stage", stage: "writing", note: `正在写第 ${i + 1} 章`, chapterIdx: i },
      { type: "partial", chapterIdx: i, content: c.content.slice(0, half) },
      { type: "partial", chapterIdx: i, content: c.content.slice(half) },
      { type: "chapter_done", chapterIdx: i },
      { type: "progress", current: i + 1, total: chapters.length },
    );
  });
  data.push({ type: "done" });
  return data.map((d, i) => ({ id: i + 1, data: d }));
}

export function createFakeCloudAi(ctx: FakeAiContext) {
  const scripts = new Map<string, FakeStreamScript[]>();
  const byKey = new Map<string, FakeRun>();
  const taskByKey = new Map<string, FakeTask>();
  let cutAfter: number | null = null;
  let stallAfter: number | null = null;
  let serial = 0;

  const ai: FakeCloudAi = {
    writeChapter,
    model: (path, body) => (path.endsWith("/polish") ? "润色：" + String(body.text ?? "") : "答：" + String(body.user ?? "")),
    scriptNext(path, script) {
      scripts.set(path, [...(scripts.get(path) ?? []), script]);
    },
    cutNextStreamAfter(id) {
      cutAfter = id;
    },
    stallNextStreamAfter(id) {
      stallAfter = id;
    },
    taskStep: 1,
    runs: new Map(),
    tasks: new Map(),
    assets: new Map(),
  };

  function newRun(key: string, body: Json, max: number): FakeRun {
    // one chapter per paragraph (blank-line separated), at most `max` (0: 12)
    const parts = String(body.text ?? "").split(/\n\s*\n/).map((p) => p.trim()).filter(Boolean);
    const chapters = parts.slice(0, max > 0 ? max : 12).map((p, i) => ai.writeChapter(p, i, body));
    const run: FakeRun = { runId: `run_${++serial}`, key, body, chapters, events: runEvents(chapters), sent: 0 };
    ai.runs.set(run.runId, run);
    return run;
  }

  function chapterStatus(run: FakeRun, idx: number): "pending" | "running" | "done" {
    const sent = run.events.filter((e) => e.id <= run.sent && e.data.chapterIdx === idx).map((e) => e.data.type);
    return sent.includes("chapter_done") ? "done" : sent.length ? "running" : "pending";
  }

  async function stream(res: ServerResponse, run: FakeRun, lastId: number): Promise<void> {
    res.writeHead(200, { "Content-Type": SSE, "Cache-Control": "no-cache" });
    const cut = cutAfter;
    const stall = stallAfter;
    cutAfter = stallAfter = null;
    if (stall === 0) return void res.flushHeaders();
    for (const e of run.events) {
      if (e.id <= lastId) continue;
      if (!(await writePieces(res, [frame(e.data, e.id)]))) return;
      run.sent = Math.max(run.sent, e.id);
      if (e.id === cut) return void res.destroy();
      if (e.id === stall) return;
    }
    res.end();
  }

  /** Serves an AI or asset request (true), or leaves it (false). */
  async function serve(req: IncomingMessage, res: ServerResponse, path: string, body: unknown): Promise<boolean> {
    if (!path.startsWith("/api/ai/") && !path.startsWith("/api/assets/")) return false;
    // a scripted reply stands in for the whole service, sign-in check included
    const script = scripts.get(path)?.shift();
    if (script) {
      res.writeHead(script.status ?? 200, { "Content-Type": script.contentType ?? SSE });
      if ((await writePieces(res, script.pieces)) && !script.hang) res.end();
      return true;
    }
    const b = (body && typeof body === "object" ? body : {}) as Json;
    const accountId = ctx.accountOf(req);
    if (!accountId) return ctx.send(res, 401, { message: "unauthorized" }), true;
    const method = req.method ?? "GET";
    const seg = path.split("/").slice(3).map(decodeURIComponent); // after /api/ai or /api/assets
    const key = String(req.headers["x-idempotency-key"] ?? "");

    if (path.startsWith("/api/assets/")) {
      const mine = ai.assets.get(accountId) ?? new Map<string, Json>();
      ai.assets.set(accountId, mine);
      const bookId = decodeURIComponent(path.slice("/api/assets/".length));
      if (method === "PUT") return mine.set(bookId, b), ctx.send(res, 200, { ok: true }), true;
      const stored = mine.get(bookId);
      return ctx.send(res, stored ? 200 : 404, stored ? { ...stored } : { message: "not found" }), true;
    }
    const [what, id, sub] = [seg[0], seg[1], seg[2]];
    if (method === "POST" && (what === "chat" || what === "polish")) {
      const pieces = deltaFrames(ai.model(path, b));
      res.writeHead(200, { "Content-Type": SSE });
      if (await writePieces(res, pieces)) res.end();
      return true;
    }
    if (method === "POST" && what === "analyze") {
      const known = byKey.get(key);
      const run = known ?? newRun(key, b, 0);
      byKey.set(key, run);
      return ctx.send(res, 200, { runId: run.runId, chapters: run.chapters.length, reused: !!known }), true;
    }
    if (what === "runs") {
      const run = ai.runs.get(id);
      if (!run) return ctx.send(res, 404, { message: "no such run" }), true;
      if (sub === "stream") return await stream(res, run, Number(req.headers["last-event-id"] ?? 0) || 0), true;
      const chapters = run.chapters.map((c) => {
        const status = chapterStatus(run, c.idx);
        return { ...c, status, content: status === "pending" ? "" : c.content };
      });
      return ctx.send(res, 200, { chapters }), true;
    }
    if (what === "tasks" && method === "POST" && !id) {
      const known = taskByKey.get(key);
      const task = known ?? { taskId: `task_${++serial}`, run: newRun(key, b, Number(b.maxChapters) || 0), status: "running" as const, done: 0 };
      taskByKey.set(key, task);
      ai.tasks.set(task.taskId, task);
      return ctx.send(res, 200, { taskId: task.taskId, runId: task.run.runId, total: task.run.chapters.length }), true;
    }
    if (what === "tasks") {
      const task = ai.tasks.get(id);
      if (!task) return ctx.send(res, 404, { message: "no such task" }), true;
      const total = task.run.chapters.length;
      if (sub === "cancel") return (task.status = "cancelled"), ctx.send(res, 200, { ok: true }), true;
      if (sub === "result") return ctx.send(res, 200, { chapters: task.run.chapters, assets: { quotes: [] } }), true;
      if (task.status === "running") {
        task.done = Math.min(total, task.done + ai.taskStep);
        if (task.done >= total) task.status = "done";
      }
      return ctx.send(res, 200, { status: task.status, done: task.done, total, runId: task.run.runId, ...(task.error ? { error: task.error } : {}) }), true;
    }
    return ctx.send(res, 404, { message: "not found" }), true;
  }

  return { ai, serve };
}
