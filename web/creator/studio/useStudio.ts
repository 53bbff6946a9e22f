// The controller of one mounted studio and its state as React sees it.
import { useEffect, useMemo, useRef, useSyncExternalStore } from "react";
import { StudioController } from "./controller";
import { studioServices, type StudioServices } from "./services";
import type { StudioState } from "./state";

export function useStudio(bookId: string | undefined, onReport: ((message: string, percent: number) => void) | undefined, services: StudioServices = studioServices): [StudioController, StudioState] {
  const ctrl = useMemo(() => new StudioController(services), [services]);
  const report = useRef(onReport);
  report.current = onReport;
  ctrl.hooks.onReport = (m, p) => report.current?.(m, p);
  const mounted = useRef(false);
  useEffect(() => {
    ctrl.mount(bookId);
    mounted.current = true;
    return () => {
      mounted.current = false;
      ctrl.unmount();
    };
    // a later book property is followed by the effect below
  }, [ctrl]);
  useEffect(() => {
    if (mounted.current && bookId) ctrl.selectBook(bookId);
  }, [ctrl, bookId]);
  const state = useSyncExternalStore(ctrl.subscribe, ctrl.get, ctrl.get);
  return [ctrl, state];
}
