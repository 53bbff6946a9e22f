// The breakdown as a queued task: its status, result and cancellation, and a poller that runs one to
// the end with progress lines.
import type { AiProgress } from "../engines";
import { createAnalysisTask } from "./analyze";
import { bearer, cloudUrl, readJson, signedOut } from "./http";
import { CLOUD_LIMITS, CLOUD_MSG } from "./messages";
import type { AnalysisRequest, AnalysisTaskResult, AnalysisTaskStatus } from "./types";

export { createAnalysisTask } from "./analyze";

const taskPath = (taskId: string, tail = "") => cloudUrl(`/api/ai/tasks/${encodeURIComponent(taskId)}${tail}`);

export async function getAnalysisTask(taskId: string, signal?: AbortSignal): Promise<AnalysisTaskStatus> {
  const res = await fetch(taskPath(taskId), { headers: bearer(), signal });
  if (res.status === 401) signedOut(CLOUD_MSG.signedOut);
  if (res.status === 404) throw new Error(CLOUD_MSG.taskGone);
  if (!res.ok) throw new Error(CLOUD_MSG.taskQuery(res.status));
  return (await readJson(res)) as unknown as AnalysisTaskStatus;
}

export async function getAnalysisTaskResult(taskId: string): Promise<AnalysisTaskResult> {
  const res = await fetch(taskPath(taskId, "/result"), { headers: bearer() });
  if (res.status === 401) signedOut(CLOUD_MSG.signedOut);
  if (!res.ok) throw new Error(CLOUD_MSG.taskResult(res.status));
  const body = await readJson(res);
  return { ...body, chapters: Array.isArray(body.chapters) ? body.chapters : [] } as AnalysisTaskResult;
}

export async function cancelAnalysisTask(taskId: string): Promise<void> {
  const res = await fetch(taskPath(taskId, "/cancel"), { method: "POST", headers: bearer() });
  if (!res.ok) throw new Error(CLOUD_MSG.taskCancel(res.status));
}

/** Creates the task and polls it every `interval` ms until it is done, failed or cancelled. */
export async function runAnalysisTask(request: AnalysisRequest, onProgress: AiProgress, interval = CLOUD_LIMITS.taskIntervalMs, signal?: AbortSignal): Promise<AnalysisTaskResult> {
  const task = await createAnalysisTask(request);
  onProgress(CLOUD_MSG.taskQueued, 0, task.total);
  for (;;) {
    await new Promise((ok) => setTimeout(ok, interval));
    const s = await getAnalysisTask(task.taskId, signal);
    if (s.status === "running") {
      const total = s.total;
      onProgress(CLOUD_MSG.taskRunning(Math.min(s.done + 1, total), total), s.done, total);
      continue;
    }
    if (s.status === "failed") throw new Error(s.error || CLOUD_MSG.taskFailed);
    if (s.status === "cancelled") throw new Error(CLOUD_MSG.taskCancelled);
    const result = await getAnalysisTaskResult(task.taskId);
    const n = result.chapters.length;
    onProgress(CLOUD_MSG.taskDone, n, n);
    return result;
  }
}
