// Focus mode: the bars and panels fade away and the page sits on the e-ink desk. Resting the pointer at
// the window's top edge brings the top bar back for a peek; moving well away hides it again.
import { useCallback, useEffect, useRef, useState } from "react";

/** The peek starts within this many px of the top… */
export const PEEK_EDGE_PX = 8;
/** …after the pointer has rested there this long… */
export const PEEK_DELAY_MS = 1500;
/** …and ends once the pointer is further than this from the top. */
export const PEEK_HIDE_PX = 90;

export interface FocusMode {
  on: boolean;
  peek: boolean;
  toggle(): void;
  leave(): void;
  /** The pointer moved to `y` px from the top of the window. */
  pointerAt(y: number): void;
  /** The pointer left the reader. */
  pointerLeft(): void;
}

/** `onEnter` runs when focus mode turns on (the reader closes its panels then). */
export function useFocusMode(onEnter: () => void): FocusMode {
  const [on, setOn] = useState(false);
  const [peek, setPeek] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const enterRef = useRef(onEnter);
  enterRef.current = onEnter;
  const onRef = useRef(on);
  onRef.current = on;

  const stopTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => stopTimer, []);

  const leave = useCallback(() => {
    stopTimer();
    setOn(false);
    setPeek(false);
  }, []);

  const toggle = useCallback(() => {
    if (onRef.current) {
      leave();
      return;
    }
    stopTimer();
    setOn(true);
    setPeek(false);
    enterRef.current();
  }, [leave]);

  const pointerAt = useCallback((y: number) => {
    if (!onRef.current) return;
    if (y <= PEEK_EDGE_PX) {
      if (timer.current === null)
        timer.current = setTimeout(() => {
          timer.current = null;
          setPeek(true);
        }, PEEK_DELAY_MS);
    } else if (y > PEEK_HIDE_PX) {
      stopTimer();
      setPeek(false);
    }
  }, []);

  const pointerLeft = useCallback(() => {
    stopTimer();
    setPeek(false);
  }, []);

  return { on, peek, toggle, leave, pointerAt, pointerLeft };
}
