// The dock's status line over its panes. Every pane reports through a reporter of its own; reports are
// coalesced per animation frame and each pane's latest status is kept, so a tab shown again shows its
// own run. Only the shown tab's status reaches the line; a failure from any pane becomes an error toast.
import { useCallback, useEffect, useRef, useState } from "react";
import { applyReport, IDLE_STATUS, startingStatus, type DockStatus } from "./status";
import type { DockTabKey } from "./tabs";
import type { DockReport } from "./progress";

export const TOAST_MS = 5000;
/** A tab being opened shows its busy line this long at most when its pane says nothing. */
export const QUIET_PANE_MS = 3000;

export interface DockToast {
  msg: string;
  kind: "ok" | "err";
}

export interface DockRun {
  status: DockStatus;
  toast: DockToast | null;
  showToast(msg: string, kind: DockToast["kind"]): void;
  /** The reporter handed to one tab's pane. */
  reporterFor(key: DockTabKey): DockReport;
  /** A tab is being opened: busy with its name until its pane reports (or stays quiet). */
  begin(key: DockTabKey): void;
  /** The host shows this tab: its pane's own status when it has reported, else idle for a pane that never reports. */
  shown(key: DockTabKey, paneReports: boolean): void;
  idle(): void;
}

export function useDockRun(): DockRun {
  const [status, setStatus] = useState<DockStatus>(IDLE_STATUS);
  const [toast, setToast] = useState<DockToast | null>(null);
  const current = useRef<DockTabKey | null>(null);
  const byTab = useRef(new Map<DockTabKey, DockStatus>());
  const queued = useRef(new Map<DockTabKey, { text: string; pct: number }>());
  const frame = useRef<number | null>(null);
  const toastTimer = useRef<ReturnType<typeof setTimeout>>();
  const quietTimer = useRef<ReturnType<typeof setTimeout>>();
  const reporters = useRef(new Map<DockTabKey, DockReport>());

  const showToast = useCallback((msg: string, kind: DockToast["kind"]) => {
    setToast({ msg, kind });
    clearTimeout(toastTimer.current);
    toastTimer.current = setTimeout(() => setToast(null), TOAST_MS);
  }, []);

  const flush = useCallback(() => {
    frame.current = null;
    for (const [key, r] of queued.current) {
      const next = applyReport(r.text, r.pct);
      byTab.current.set(key, next);
      if (next.error !== null) showToast(next.error, "err");
      if (key === current.current) {
        clearTimeout(quietTimer.current);
        setStatus(next);
      }
    }
    queued.current.clear();
  }, [showToast]);

  const reporterFor = useCallback(
    (key: DockTabKey) => {
      let r = reporters.current.get(key);
      if (!r) {
        r = (text: string, pct: number) => {
          queued.current.set(key, { text, pct });
          if (frame.current === null) frame.current = requestAnimationFrame(flush);
        };
        reporters.current.set(key, r);
      }
      return r;
    },
    [flush],
  );

  const begin = useCallback((key: DockTabKey) => {
    current.current = key;
    setStatus(startingStatus(key));
    clearTimeout(quietTimer.current);
    quietTimer.current = setTimeout(() => {
      if (current.current === key) setStatus(byTab.current.get(key) ?? IDLE_STATUS);
    }, QUIET_PANE_MS);
  }, []);

  const shown = useCallback((key: DockTabKey, paneReports: boolean) => {
    current.current = key;
    const own = byTab.current.get(key);
    if (own || !paneReports) {
      clearTimeout(quietTimer.current);
      setStatus(own ?? IDLE_STATUS);
    }
  }, []);

  const idle = useCallback(() => {
    clearTimeout(quietTimer.current);
    setStatus(IDLE_STATUS);
  }, []);

  useEffect(
    () => () => {
      clearTimeout(toastTimer.current);
      clearTimeout(quietTimer.current);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  return { status, toast, showToast, reporterFor, begin, shown, idle };
}
