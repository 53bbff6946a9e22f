// Calling a flaky cloud service again: after every failed attempt (the last one too) a pause, then another
// try, up to the given number of attempts; the last error is the one thrown.

export const RETRY_ATTEMPTS = 4;
export const RETRY_PAUSE_MS = 2500;

export async function withRetry<T>(
  call: () => Promise<T>,
  attempts: number = RETRY_ATTEMPTS,
  sleep: (ms: number) => Promise<void> = pause,
  pauseMs: number = RETRY_PAUSE_MS,
): Promise<T> {
  let last: unknown;
  for (let i = 0; i < Math.max(1, attempts); i++) {
    try {
      return await call();
    } catch (e) {
      last = e;
      await sleep(pauseMs);
    }
  }
  throw last;
}

const pause = (ms: number) => new Promise<void>((ok) => setTimeout(ok, ms));
