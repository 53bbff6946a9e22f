// The progress of one long AI job inside a panel: what the job last reported and when it started.
import { useCallback, useState } from "react";

export interface AiProgressState {
  done: number;
  total: number;
  label: string;
  /** Milliseconds since the epoch. */
  startedAt: number;
}

export interface AiProgressHandle extends AiProgressState {
  /** Starts the clock again and clears the counts. */
  reset(): void;
  report(label: string, done: number, total: number): void;
}

export function useAiProgress(): AiProgressHandle {
  const [state, setState] = useState<AiProgressState>(() => ({ done: 0, total: 0, label: "", startedAt: Date.now() }));
  const reset = useCallback(() => setState({ done: 0, total: 0, label: "", startedAt: Date.now() }), []);
  const report = useCallback((label: string, done: number, total: number) => setState((s) => ({ ...s, label, done, total })), []);
  return { ...state, reset, report };
}
