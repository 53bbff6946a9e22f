// Committing settings from the drawer: a choice commits at once; a slider's value is held as pending and
// shown at once, and 280 ms after the last movement every pending value is merged onto the latest
// settings and committed together. Unmounting commits what is pending at once.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ReaderSettings } from "../../store";

export const SLIDER_COMMIT_MS = 280;

export interface PendingSettings {
  /** The settings with the pending values over them: what the controls show. */
  shown: ReaderSettings;
  /** A slider moved. */
  move(patch: Partial<ReaderSettings>): void;
  /** A choice made: the latest settings with these fields replaced, committed now. */
  commit(patch: Partial<ReaderSettings>): void;
  /** Commits the pending values now. */
  flush(): void;
}

export function usePendingSettings(settings: ReaderSettings, onSettings: (s: ReaderSettings) => void): PendingSettings {
  const [pending, setPending] = useState<Partial<ReaderSettings>>({});
  const pendingRef = useRef<Partial<ReaderSettings>>({});
  const latest = useRef(settings);
  const seen = useRef(settings);
  // a new record from the owner is the latest; a commit of ours is the latest until the owner answers
  if (seen.current !== settings) {
    seen.current = settings;
    latest.current = settings;
  }
  const onRef = useRef(onSettings);
  onRef.current = onSettings;
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const send = (next: ReaderSettings) => {
    latest.current = next;
    onRef.current(next);
  };

  const flush = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    const patch = pendingRef.current;
    if (Object.keys(patch).length === 0) return;
    pendingRef.current = {};
    setPending({});
    send({ ...latest.current, ...patch });
  }, []);

  const move = useCallback(
    (patch: Partial<ReaderSettings>) => {
      pendingRef.current = { ...pendingRef.current, ...patch };
      setPending(pendingRef.current);
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = setTimeout(flush, SLIDER_COMMIT_MS);
    },
    [flush],
  );

  const commit = useCallback((patch: Partial<ReaderSettings>) => send({ ...latest.current, ...patch }), []);

  useEffect(() => flush, [flush]);

  return { shown: { ...settings, ...pending }, move, commit, flush };
}
