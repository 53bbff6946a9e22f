import { useEffect, useRef, useState } from "react";
import { dragMayCarryFiles } from "../../host/droppedPaths";
import type { ImportProgress } from "../import/progress";
import type { BookMeta } from "../types";
import type { ShelfServices } from "./services";
import { checkShelfHealth } from "./shelfLogic";

/** Book id → problem text, re-checked whenever the list changes; stale runs are dropped. */
export function useBookHealth(books: BookMeta[], svc: ShelfServices): Map<string, string> {
  const [health, setHealth] = useState<Map<string, string>>(() => new Map());
  const run = useRef(0);
  useEffect(() => {
    const mine = ++run.current;
    let alive = true;
    void checkShelfHealth(books, svc.health, () => alive && run.current === mine).then((map) => {
      if (map) setHealth(map);
    });
    return () => {
      alive = false;
    };
  }, [books, svc]);
  return health;
}

/** The latest import progress with a text; an empty text clears it. */
export function useImportProgress(svc: ShelfServices): ImportProgress | null {
  const [progress, setProgress] = useState<ImportProgress | null>(null);
  useEffect(() => svc.onImportProgress((p) => setProgress(p.text ? p : null)), [svc]);
  return progress;
}

/** The storage warning text: set by a warning check, removed only by close or a cleanup. */
export function useStorageWarning(count: number, svc: ShelfServices): [string | null, (t: string | null) => void] {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    let alive = true;
    svc
      .checkStorageWarning()
      .then((w) => {
        if (alive && w.warn) setText(w.text);
      })
      .catch(() => {});
    return () => {
      alive = false;
    };
  }, [count, svc]);
  return [text, setText];
}

/** Window drag-and-drop of files: an enter counter so nested elements keep the overlay up. */
export function useFileDrag(): boolean {
  const [dragging, setDragging] = useState(false);
  useEffect(() => {
    let depth = 0;
    const hasFiles = (e: DragEvent) => dragMayCarryFiles(Array.from(e.dataTransfer?.types ?? []));
    const enter = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      depth++;
      setDragging(true);
    };
    const over = (e: DragEvent) => {
      if (hasFiles(e)) e.preventDefault();
    };
    const leave = () => {
      depth = Math.max(0, depth - 1);
      if (depth === 0) setDragging(false);
    };
    const drop = (e: DragEvent) => {
      // a file dropped outside the shelf's drop area must not navigate the page away
      if (hasFiles(e)) e.preventDefault();
      depth = 0;
      setDragging(false);
    };
    window.addEventListener("dragenter", enter);
    window.addEventListener("dragover", over);
    window.addEventListener("dragleave", leave);
    window.addEventListener("drop", drop);
    return () => {
      window.removeEventListener("dragenter", enter);
      window.removeEventListener("dragover", over);
      window.removeEventListener("dragleave", leave);
      window.removeEventListener("drop", drop);
    };
  }, []);
  return dragging;
}

export { prefersReducedMotion } from "../../ui/motion";
