// Turn keys on the window, bubbling, so that the reader's own capture-phase keys come first.
import { useEffect, useRef } from "react";
import { isComposingKey } from "../../ui/keys";
import { keyAction, type Step } from "./turnMath";

export interface TurnKeysInput {
  rtl: boolean;
  pageCount: number;
  animatedTurn(step: Step): boolean;
  onPageChange(page: number): void;
}

export function useTurnKeys(input: TurnKeysInput): void {
  const live = useRef(input);
  live.current = input;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      if (target?.isContentEditable || isComposingKey(e)) return;
      const L = live.current;
      const action = keyAction(e.key, target?.tagName, L.rtl);
      if (!action) return;
      if (action.kind === "turn") {
        e.preventDefault();
        L.animatedTurn(action.step);
      } else {
        L.onPageChange(action.kind === "first" ? 0 : Math.max(0, L.pageCount - 1));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
