// Starting a whole-book breakdown on the server: as a run watched through its event stream
// (`cloudAnalyze`), or as a queued task that is polled (tasks.ts).
import { authHeaders } from "../../sync/auth";
import { analysisKey } from "./idempotency";
import { cloudUrl, isAbort, num, readJson, signedOut, str, type Json } from "./http";
import { CLOUD_MSG } from "./messages";
import type { AnalysisRequest, AnalysisRun, AnalysisTask } from "./types";

/** POSTs a breakdown request with its idempotency key; the JSON body of a success, or the failure. */
export async function postBreakdown(path: string, key: string, body: Json, signal: AbortSignal | undefined, otherFailure: (status: number, body: Json) => string): Promise<Json> {
  let res: Response;
  try {
    res = await fetch(cloudUrl(path), { method: "POST", headers: authHeaders({ "X-Idempotency-Key": key }), body: JSON.stringify(body), signal });
  } catch (e) {
    if (isAbort(e)) throw e;
    throw new Error(CLOUD_MSG.unreachable);
  }
  const reply = await readJson(res);
  if (res.status === 401) signedOut(CLOUD_MSG.signedOutAnalyze);
  if (res.status === 429) throw new Error(CLOUD_MSG.tooMany);
  if (!res.ok) throw new Error(otherFailure(res.status, reply));
  return reply;
}

const baseBody = (r: AnalysisRequest) => ({ bookId: r.bookId, title: r.title, text: r.text, category: r.category ?? "general", style: r.style ?? "" });

export async function cloudAnalyze(request: AnalysisRequest): Promise<AnalysisRun> {
  const key = analysisKey(request.bookId, request.title, request.text, request.style);
  const body = await postBreakdown("/api/ai/analyze", key, baseBody(request), request.signal, (status, reply) => {
    const error = str(reply.error);
    if (error === "llm_not_configured") return CLOUD_MSG.notConfigured;
    return error || CLOUD_MSG.status(status);
  });
  return { runId: str(body.runId), chapters: num(body.chapters), reused: body.reused === true };
}

export async function createAnalysisTask(request: AnalysisRequest): Promise<AnalysisTask> {
  let key = analysisKey(request.bookId, request.title, request.text, request.style);
  if (request.rebuild) key += "-r" + Date.now().toString(36);
  const body = { ...baseBody(request), maxChapters: request.maxChapters ?? 0, rebuild: request.rebuild ?? false };
  const reply = await postBreakdown("/api/ai/tasks", key, body, request.signal, (status, r) => str(r.message) || str(r.error) || CLOUD_MSG.status(status));
  return { taskId: str(reply.taskId), runId: str(reply.runId), total: num(reply.total) };
}
