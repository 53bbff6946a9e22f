// One-shot chat completion and text rewrite on the cloud service, streamed as server-sent events
// (or answered whole as JSON). The caller may cancel through its signal; a timer guards the wait for
// the first piece and every pause between pieces.
import { authHeaders } from "../../sync/auth";
import { SseDecoder } from "../external";
import { abortError, abortTimer, cloudUrl, linkedController, readJson, serverMessage, signedOut, str, type Json } from "./http";
import { CLOUD_LIMITS, CLOUD_MSG } from "./messages";

export interface ChatOptions {
  signal?: AbortSignal;
  /** 4096 when not given */
  maxTokens?: number;
  /** sent only when given */
  temperature?: number;
}

export type PolishMode = "deai" | "persona" | "shorten" | "expand";

interface StreamedCall {
  path: string;
  body: Json;
  onDelta?: (piece: string) => void;
  signal?: AbortSignal;
  /** the answer of a reply that is not a stream */
  whole(body: unknown): unknown;
  badFormat(contentType: string, text: string): string;
  noStream: string;
}

function choiceContent(body: unknown): unknown {
  return (body as { choices?: { message?: { content?: unknown } }[] } | null)?.choices?.[0]?.message?.content;
}

async function failOnStatus(res: Response): Promise<never> {
  const message = serverMessage(await readJson(res));
  if (res.status === 401) signedOut(CLOUD_MSG.signedOut);
  if (res.status === 429) throw new Error(message || CLOUD_MSG.tooMany);
  if (res.status === 503) throw new Error(message || CLOUD_MSG.notConfigured);
  throw new Error(message || CLOUD_MSG.status(res.status));
}

async function streamedCall(call: StreamedCall): Promise<string> {
  const { ctl, unlink } = linkedController(call.signal);
  const timer = abortTimer(ctl);
  timer.arm(CLOUD_LIMITS.chatFirstMs);
  let reader: ReadableStreamDefaultReader<Uint8Array> | undefined;
  try {
    let res: Response;
    try {
      res = await fetch(cloudUrl(call.path), { method: "POST", headers: authHeaders(), body: JSON.stringify(call.body), signal: ctl.signal });
    } catch {
      if (call.signal?.aborted) throw abortError();
      throw new Error(timer.fired ? CLOUD_MSG.chatFirstTimeout : CLOUD_MSG.unreachable);
    }
    try {
      if (!res.ok) return await failOnStatus(res);
      const contentType = res.headers.get("content-type") ?? "";
      if (!contentType.includes("event-stream")) {
        const text = await res.text();
        let parsed: unknown = null;
        try {
          parsed = JSON.parse(text);
        } catch {
          parsed = null;
        }
        const content = call.whole(parsed);
        if (typeof content !== "string" || !content.trim()) throw new Error(call.badFormat(contentType, text));
        call.onDelta?.(content);
        return content;
      }
      if (!res.body) throw new Error(call.noStream);
      reader = res.body.getReader();
      const decoder = new SseDecoder();
      let answer = "";
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        timer.arm(CLOUD_LIMITS.chatIdleMs);
        for (const payload of decoder.push(value)) {
          let event: Json;
          try {
            event = JSON.parse(payload) as Json;
          } catch {
            continue;
          }
          if (!event || typeof event !== "object") continue;
          if (event.error !== undefined && event.error !== null) throw new Error(str(event.error) || String(event.error));
          const delta = str(event.delta);
          if (delta) {
            answer += delta;
            call.onDelta?.(delta);
          }
          if (event.done === true) return answer;
        }
      }
      if (!answer.trim()) throw new Error(CLOUD_MSG.empty);
      return answer;
    } catch (e) {
      if (call.signal?.aborted) throw abortError();
      if (timer.fired) throw new Error(CLOUD_MSG.chatIdle);
      throw e instanceof Error && !(e instanceof TypeError) ? e : new Error(CLOUD_MSG.cut);
    }
  } finally {
    timer.clear();
    unlink();
    reader?.cancel().catch(() => {});
  }
}

/** The answer of the cloud model; `onDelta` receives each piece as it arrives. */
export function cloudChat(system: string, user: string, onDelta?: (piece: string) => void, options: ChatOptions = {}): Promise<string> {
  const body: Json = { system, user, maxTokens: options.maxTokens ?? 4096 };
  if (options.temperature !== undefined) body.temperature = options.temperature;
  return streamedCall({
    path: "/api/ai/chat",
    body,
    onDelta,
    signal: options.signal,
    whole: (b) => {
      const content = (b as Json | null)?.content;
      return typeof content === "string" && content.trim() ? content : choiceContent(b);
    },
    badFormat: CLOUD_MSG.chatBadFormat,
    noStream: CLOUD_MSG.chatNoStream,
  });
}

/** `text` rewritten in `mode`; `runId` is the caller's token, reused when it retries the same mode. */
export function cloudPolish(text: string, mode: PolishMode, runId: string, onDelta?: (piece: string) => void, options: { signal?: AbortSignal } = {}): Promise<string> {
  return streamedCall({
    path: "/api/ai/polish",
    body: { text, mode, runId, maxTokens: 6000 },
    onDelta,
    signal: options.signal,
    whole: (b) => (b as Json | null)?.content,
    badFormat: (_type, body) => CLOUD_MSG.polishBadFormat(body),
    noStream: CLOUD_MSG.polishNoStream,
  });
}

/** A retry token for `cloudPolish`: "p_", the time in milliseconds, "_", eight base-36 characters. */
export function newPolishRunId(now = Date.now()): string {
  let tail = "";
  while (tail.length < 8) tail += Math.random().toString(36).slice(2);
  return `p_${now}_${tail.slice(0, 8)}`;
}
