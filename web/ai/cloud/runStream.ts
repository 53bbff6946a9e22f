// Watching a server-side breakdown run: its event stream, resumed once after a break from the last
// event seen, and the chapters written so far.
import { SseDecoder } from "../external";
import { clearAuthToken } from "../../sync/auth";
import { abortTimer, bearer, cloudUrl, type Json } from "./http";
import { CLOUD_LIMITS, CLOUD_MSG } from "./messages";
import type { RunChapter, RunEvent } from "./types";

class AttemptFailure extends Error {}

/** Passes each event of the run to `onEvent` until "done" or the stream's end; one second attempt after a failure. */
export async function streamAnalysisRun(runId: string, onEvent: (event: RunEvent) => void): Promise<void> {
  let lastId = 0;

  async function attempt(): Promise<void> {
    const ctl = new AbortController();
    const timer = abortTimer(ctl);
    timer.arm(CLOUD_LIMITS.runFirstFrameMs);
    let reader: ReadableStreamDefaultReader<Uint8Array> | undefined;
    try {
      const headers: Record<string, string> = { Accept: "text/event-stream", ...bearer() };
      if (lastId !== 0) headers["Last-Event-ID"] = String(lastId);
      let res: Response;
      try {
        res = await fetch(cloudUrl(`/api/ai/runs/${runId}/stream`), { headers, signal: ctl.signal });
      } catch {
        throw new AttemptFailure(timer.fired ? CLOUD_MSG.runFirstFrame : CLOUD_MSG.cut);
      }
      if (res.status === 401) {
        clearAuthToken();
        throw new AttemptFailure(CLOUD_MSG.signedOut);
      }
      if (!res.ok || !res.body) throw new AttemptFailure(CLOUD_MSG.runStatus(res.status));
      reader = res.body.getReader();
      const decoder = new SseDecoder();
      for (;;) {
        let chunk: ReadableStreamReadResult<Uint8Array>;
        try {
          chunk = await reader.read();
        } catch {
          // a timer's abort after the reply came ends the stream quietly
          if (timer.fired) return;
          throw new AttemptFailure(CLOUD_MSG.cut);
        }
        if (chunk.done) return;
        timer.arm(CLOUD_LIMITS.runIdleMs);
        for (const frame of decoder.pushFrames(chunk.value)) {
          if (frame.id !== 0) lastId = frame.id;
          for (const payload of frame.data) {
            let event: Json;
            try {
              event = JSON.parse(payload) as Json;
            } catch {
              continue;
            }
            if (!event || typeof event !== "object") continue;
            onEvent(event as unknown as RunEvent);
            if (event.type === "done") return;
          }
        }
      }
    } finally {
      timer.clear();
      reader?.cancel().catch(() => {});
    }
  }

  try {
    await attempt();
  } catch (e) {
    if (!(e instanceof AttemptFailure)) throw e;
    await new Promise((ok) => setTimeout(ok, CLOUD_LIMITS.runRetryMs));
    try {
      await attempt();
    } catch (again) {
      if (!(again instanceof AttemptFailure)) throw again;
      throw new Error(again.message || CLOUD_MSG.cut);
    }
  }
}

/** The run's chapters as the server has them now; an empty list when the reply has none. */
export async function getRunChapters(runId: string): Promise<RunChapter[]> {
  const res = await fetch(cloudUrl(`/api/ai/runs/${encodeURIComponent(runId)}/chapters`), { headers: bearer() });
  if (!res.ok) throw new Error(CLOUD_MSG.chaptersFailed(res.status));
  const body = (await res.json().catch(() => ({}))) as { chapters?: unknown };
  return Array.isArray(body.chapters) ? (body.chapters as RunChapter[]) : [];
}
