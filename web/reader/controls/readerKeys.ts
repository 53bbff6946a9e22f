// The reader's own keys on the window: F (focus mode) and "?" (the shortcuts card) in the capture phase,
// the zoom keys in the bubbling phase. Keys of an input method's composition are never the reader's.
import { useEffect, useRef } from "react";
import { isComposingKey, isFieldTarget, isTypingTarget } from "../../ui/keys";

export type ReaderKeyAction = "focus" | "shortcuts" | "zoomIn" | "zoomOut" | "fitPage";

type KeyLike = Pick<KeyboardEvent, "key" | "shiftKey" | "ctrlKey" | "metaKey" | "altKey" | "isComposing" | "keyCode" | "target">;

/** What a key does in the capture phase. "?" is taken even in a text input (it opens the card instead of
 *  being typed), but not in a text area, where it is part of what is written. */
export function captureKeyAction(e: KeyLike): ReaderKeyAction | null {
  if (isComposingKey(e)) return null;
  if (e.key === "?" || (e.key === "/" && e.shiftKey)) {
    const tag = (e.target as HTMLElement | null)?.tagName;
    return tag === "TEXTAREA" || (e.target as HTMLElement | null)?.isContentEditable === true ? null : "shortcuts";
  }
  if ((e.key === "f" || e.key === "F") && !e.ctrlKey && !e.metaKey && !e.altKey && !isFieldTarget(e.target)) return "focus";
  return null;
}

/** What a key does in the bubbling phase: the zoom keys, outside fields and without Ctrl, ⌘ or Alt. */
export function bubbleKeyAction(e: KeyLike): ReaderKeyAction | null {
  if (isComposingKey(e) || e.ctrlKey || e.metaKey || e.altKey || isTypingTarget(e.target)) return null;
  if (e.key === "+" || e.key === "=") return "zoomIn";
  if (e.key === "-" || e.key === "_") return "zoomOut";
  if (e.key === "0") return "fitPage";
  return null;
}

/** Listens while mounted; the latest handler gets each action. */
export function useReaderKeys(onAction: (a: ReaderKeyAction) => void): void {
  const latest = useRef(onAction);
  latest.current = onAction;
  useEffect(() => {
    const onCapture = (e: KeyboardEvent) => {
      const a = captureKeyAction(e);
      if (!a) return;
      e.preventDefault();
      e.stopPropagation();
      latest.current(a);
    };
    const onBubble = (e: KeyboardEvent) => {
      const a = bubbleKeyAction(e);
      if (a) latest.current(a);
    };
    window.addEventListener("keydown", onCapture, true);
    window.addEventListener("keydown", onBubble);
    return () => {
      window.removeEventListener("keydown", onCapture, true);
      window.removeEventListener("keydown", onBubble);
    };
  }, []);
}
