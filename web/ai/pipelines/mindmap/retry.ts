// Piece requests are retried when the service says they come too fast.
import { MINDMAP_LIMITS } from "./limits";

const RATE_LIMITED = /429|too many requests|太频繁|rate limit/i;

const messageOf = (e: unknown) => (e instanceof Error ? e.message : typeof e === "string" ? e : "");

export const isRateLimited = (e: unknown) => RATE_LIMITED.test(messageOf(e));

export const sleep = (ms: number) => new Promise<void>((ok) => setTimeout(ok, ms));

/** Up to three attempts with exponential back-off on rate limits; any other failure passes at once. */
export async function withRateLimitRetry<T>(request: () => Promise<T>): Promise<T> {
  let last: unknown;
  for (let attempt = 0; attempt < MINDMAP_LIMITS.MAX_RETRIES; attempt++) {
    try {
      return await request();
    } catch (e) {
      if (!isRateLimited(e)) throw e;
      last = e;
      await sleep(MINDMAP_LIMITS.RETRY_BASE_DELAY_MS * 2 ** attempt + Math.random() * 500);
    }
  }
  throw messageOf(last) ? last : new Error("限流重试次数用尽");
}
