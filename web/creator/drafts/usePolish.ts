// One polish run at a time through the cloud service: the streamed result per mode, stopping, and the
// run id that a retry of a failed mode reuses.
import { useCallback, useEffect, useRef, useState } from "react";
import { cloudPolish, newPolishRunId, type PolishMode } from "../../ai/cloud";
import { newRunId } from "./editorText";

export interface PolishResult {
  mode: PolishMode;
  text: string;
}

export type PolishCall = typeof cloudPolish;

const isAbort = (e: unknown) => /aborted/i.test(e instanceof Error ? e.message : String(e));

export function usePolish(polish: PolishCall = cloudPolish) {
  const [running, setRunning] = useState<PolishMode | null>(null);
  const [result, setResult] = useState<PolishResult | null>(null);
  const [error, setError] = useState("");
  const controller = useRef<AbortController | null>(null);
  /** The id of the last failed run and its mode, reused by a retry of that mode. */
  const leftover = useRef<{ mode: PolishMode; id: string } | null>(null);

  useEffect(() => () => controller.current?.abort(), []);

  const start = useCallback(
    async (mode: PolishMode, text: string) => {
      if (controller.current) return;
      setError("");
      setResult({ mode, text: "" });
      setRunning(mode);
      const id = leftover.current?.mode === mode ? leftover.current.id : newRunId(() => newPolishRunId());
      leftover.current = { mode, id };
      const ctrl = new AbortController();
      controller.current = ctrl;
      const forMode = (next: (r: PolishResult) => PolishResult | null) => setResult((r) => (r && r.mode === mode ? next(r) : r));
      try {
        const whole = await polish(text, mode, id, (piece) => forMode((r) => ({ mode, text: r.text + piece })), { signal: ctrl.signal });
        forMode(() => ({ mode, text: whole }));
        leftover.current = null;
      } catch (e) {
        forMode(() => null);
        if (!isAbort(e)) setError(e instanceof Error ? e.message : String(e));
      } finally {
        controller.current = null;
        setRunning(null);
      }
    },
    [polish],
  );

  const stop = useCallback(() => controller.current?.abort(), []);
  const close = useCallback(() => {
    setResult(null);
    setError("");
  }, []);

  return { running, result, error, start, stop, close };
}
