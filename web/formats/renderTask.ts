// A page render that can be called off, in the shape pdf.js gives its page renders: `{ promise, cancel() }`.
// Once cancelled, the promise rejects with `RenderCancelled` even if the work underneath finishes, so a
// caller never has to compare generations to know whether a result is still wanted.

export interface RenderTask<T> {
  readonly promise: Promise<T>;
  /** Calls the render off; a no-op once it has settled or was cancelled before. */
  cancel(): void;
  readonly cancelled: boolean;
}

export class RenderCancelled extends Error {
  constructor() {
    super("render cancelled");
    this.name = "RenderCancelled";
  }
}

export const isRenderCancelled = (err: unknown): err is RenderCancelled => err instanceof RenderCancelled;

/**
 * Starts `work` as a cancellable task. The signal tells work that can stop early (a layout slice, an image
 * decode) that nobody waits for it any more; work that cannot stop simply has its result dropped.
 */
export function renderTask<T>(work: (signal: AbortSignal) => Promise<T>): RenderTask<T> {
  const abort = new AbortController();
  let settled = false;
  let fail: (err: unknown) => void = () => {};
  const promise = new Promise<T>((resolve, reject) => {
    fail = reject;
    let started: Promise<T>;
    try {
      started = work(abort.signal);
    } catch (err) {
      started = Promise.reject(err);
    }
    started.then(
      (value) => {
        if (abort.signal.aborted) return;
        settled = true;
        resolve(value);
      },
      (err: unknown) => {
        if (abort.signal.aborted) return;
        settled = true;
        reject(err);
      },
    );
  });
  // a cancelled task nobody awaits must not report an unhandled rejection
  promise.catch(() => {});
  return {
    promise,
    cancel() {
      if (settled || abort.signal.aborted) return;
      abort.abort();
      fail(new RenderCancelled());
    },
    get cancelled() {
      return abort.signal.aborted;
    },
  };
}

/** A task over a plain promise (a painter that cannot stop early). */
export const taskOf = <T>(made: Promise<T>): RenderTask<T> => renderTask(() => made);
