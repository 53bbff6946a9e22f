// The reader's view of background AI work, thinned out: a status is applied at once when its busy flag
// differs from the one received just before it, or when 600 ms have passed since the last application;
// otherwise the newest is applied 600 ms after the last one.
import { useCallback, useEffect, useState } from "react";
import { subscribeAiBusy } from "../../ai/engines";
export interface AiBusyView {
  busy: boolean;
  label: string;
}

export const BUSY_APPLY_MS = 600;

export interface BusyClock {
  now(): number;
  later(run: () => void, ms: number): () => void;
}

const realClock: BusyClock = {
  now: () => performance.now(),
  later: (run, ms) => {
    const t = setTimeout(run, ms);
    return () => clearTimeout(t);
  },
};

/** Feeds statuses through the rule above to `apply`; `stop` drops a status still waiting. */
export function throttleBusy(apply: (s: AiBusyView) => void, clock: BusyClock = realClock): { push(s: AiBusyView): void; stop(): void } {
  let lastApplied = -Infinity;
  let previous: boolean | null = null;
  let waiting: AiBusyView | null = null;
  let cancel: (() => void) | null = null;
  const applyNow = (s: AiBusyView) => {
    cancel?.();
    cancel = null;
    waiting = null;
    lastApplied = clock.now();
    apply(s);
  };
  return {
    push(s) {
      const flipped = previous !== null && previous !== s.busy;
      previous = s.busy;
      if (flipped || clock.now() - lastApplied >= BUSY_APPLY_MS) return applyNow(s);
      waiting = s;
      cancel ??= clock.later(() => {
        cancel = null;
        if (waiting) applyNow(waiting);
      }, lastApplied + BUSY_APPLY_MS - clock.now());
    },
    stop() {
      cancel?.();
      cancel = null;
      waiting = null;
    },
  };
}

const NOT_BUSY: AiBusyView = { busy: false, label: "" };

/** The AI busy state as the reader shows it, and a way to clear it (closing the dock does). */
export function useAiBusyIndicator(): [AiBusyView, () => void] {
  const [view, setView] = useState<AiBusyView>(NOT_BUSY);
  useEffect(() => {
    const thinned = throttleBusy(setView);
    const unsubscribe = subscribeAiBusy((s) => thinned.push({ busy: s.busy, label: s.label }));
    return () => {
      unsubscribe();
      thinned.stop();
    };
  }, []);
  const clear = useCallback(() => setView(NOT_BUSY), []);
  return [view, clear];
}
