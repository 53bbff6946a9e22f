// The engine for a model service of the user's own choosing, over the OpenAI-compatible chat-completions
// protocol. Every request has its own abort controller and timers; there is no caller cancellation.
// The API key goes only into the Authorization header, never into a log line or a message.
import type { AiEngine } from "../engines/types";
import { EXTERNAL_LIMITS, MSG } from "./messages";
import { SseDecoder } from "./sse";

export interface ExternalClientOptions {
  /** The fetch to use (tests); the page's own by default. */
  fetch?: typeof fetch;
}

/** The external engine always has both ask operations. */
export type ExternalEngine = AiEngine & Required<Pick<AiEngine, "ask" | "askStream">>;

type Json = Record<string, unknown>;

/** `choices[0].<field>.content`, or "" when any step is missing. */
function choiceContent(value: unknown, field: "message" | "delta"): string {
  const choice = (value as { choices?: Json[] } | null)?.choices?.[0];
  const content = (choice?.[field] as Json | undefined)?.content;
  return typeof content === "string" ? content : "";
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function createExternalModelClient(baseUrl: string, apiKey: string, model: string, options: ExternalClientOptions = {}): ExternalEngine {
  const base = baseUrl.trim().replace(/\/+$/, "");
  if (!base) throw new Error(MSG.noBaseUrl);
  const endpoint = base + "/chat/completions";
  const headers = { "Content-Type": "application/json", Authorization: "Bearer " + apiKey };
  const doFetch = (init: RequestInit) => (options.fetch ?? fetch)(endpoint, { method: "POST", headers, ...init });
  const bodyOf = (system: string, user: string, stream: boolean) =>
    JSON.stringify({
      model,
      messages: [
        { role: "system", content: system },
        { role: "user", content: user },
      ],
      temperature: 0.3,
      max_tokens: 4096,
      ...(stream ? { stream: true } : {}),
    });

  async function failOnStatus(res: Response): Promise<never> {
    const text = await res.text().catch(() => "");
    console.error(`[AI] ✗ HTTP ${res.status}`, text.slice(0, 300));
    throw new Error(MSG.http(res.status));
  }

  async function ask(system: string, user: string): Promise<string> {
    const body = bodyOf(system, user, false);
    console.info(`[AI] → POST ${endpoint} model=${model} body=${body.length}B`);
    const ctl = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      ctl.abort();
    }, EXTERNAL_LIMITS.plainMs);
    let res: Response;
    try {
      res = await doFetch({ body, signal: ctl.signal });
    } catch (e) {
      const reason = timedOut ? MSG.plainTimeout : errorText(e);
      console.error("[AI] ✗ 请求未发出或网络失败：", reason);
      throw new Error(MSG.sendFailed(reason));
    } finally {
      clearTimeout(timer);
    }
    if (!res.ok) return failOnStatus(res);
    const content = choiceContent(await res.json(), "message");
    console.info(`[AI] ← ${content.length} chars`);
    if (!content.trim()) throw new Error(MSG.empty);
    return content;
  }

  async function askStream(system: string, user: string, onDelta: (piece: string) => void): Promise<string> {
    const body = bodyOf(system, user, true);
    console.info(`[AI] →(stream) POST ${endpoint} model=${model} body=${body.length}B`);
    const ctl = new AbortController();
    let timedOut = false;
    const abortBy = () => {
      timedOut = true;
      ctl.abort();
    };
    let waitTimer = setTimeout(abortBy, EXTERNAL_LIMITS.firstDataMs);
    const totalTimer = setTimeout(abortBy, EXTERNAL_LIMITS.totalMs);
    const rearm = () => {
      clearTimeout(waitTimer);
      waitTimer = setTimeout(abortBy, EXTERNAL_LIMITS.idleMs);
    };
    const clearTimers = () => {
      clearTimeout(waitTimer);
      clearTimeout(totalTimer);
    };

    let res: Response;
    try {
      res = await doFetch({ body, signal: ctl.signal });
    } catch (e) {
      clearTimers();
      throw new Error(timedOut ? MSG.firstDataTimeout : MSG.sendFailed(errorText(e)));
    }
    if (!res.ok) {
      clearTimers();
      return failOnStatus(res);
    }
    const contentType = res.headers.get("content-type") ?? "";
    if (!contentType.includes("event-stream")) {
      let text = "";
      try {
        text = await res.text();
      } finally {
        clearTimers();
      }
      let content = "";
      try {
        content = choiceContent(JSON.parse(text), "message");
      } catch {
        content = "";
      }
      if (!content.trim()) throw new Error(MSG.unexpected(contentType, text));
      onDelta(content);
      return content;
    }
    const reader = res.body?.getReader();
    if (!reader) {
      clearTimers();
      throw new Error(MSG.noStreamBody);
    }

    let answer = "";
    let first = true;
    const decoder = new SseDecoder();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (first) {
          first = false;
          rearm();
        }
        for (const payload of decoder.push(value)) {
          if (!payload || payload === "[DONE]") continue;
          let parsed: unknown;
          try {
            parsed = JSON.parse(payload);
          } catch {
            continue;
          }
          const piece = choiceContent(parsed, "delta") || choiceContent(parsed, "message");
          if (!piece) continue;
          answer += piece;
          onDelta(piece);
          rearm();
        }
      }
    } catch (e) {
      if (!answer) throw new Error(timedOut ? MSG.silentStream : MSG.broken(errorText(e)));
      console.warn("[AI] 流式中断，已收到", answer.length, "chars");
    } finally {
      clearTimers();
      reader.cancel().catch(() => {});
    }
    console.info(`[AI] ←(stream) ${answer.length} chars`);
    if (!answer.trim()) throw new Error(MSG.empty);
    return answer;
  }

  return {
    name: "外部模型",
    local: false,
    ask,
    askStream,
    summarize: (text) => ask(MSG.summarizeSystem, text),
  };
}
