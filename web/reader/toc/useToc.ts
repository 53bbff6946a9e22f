// The contents panel's state: open or not (open at start in the dock band) and the folded branches,
// which unfold when another book opens.
import { useCallback, useEffect, useState } from "react";
import type { TocEntry } from "../../formats";
import { branchKeys } from "./tocTree";

export interface TocState {
  open: boolean;
  collapsed: ReadonlySet<string>;
  toggle(): void;
  close(): void;
  flip(key: string): void;
  expandAll(): void;
  collapseAll(): void;
}

/** The panel starts open in a window between 920 and 1500 pixels wide. */
export const tocOpenAtStart = (innerWidth: number): boolean => innerWidth >= 920 && innerWidth <= 1500;

export function useToc(toc: readonly TocEntry[], openKey: unknown, startOpen: boolean): TocState {
  const [open, setOpen] = useState(startOpen);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  useEffect(() => setCollapsed(new Set()), [openKey]);
  const flip = useCallback((key: string) => {
    setCollapsed((s) => {
      const next = new Set(s);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  }, []);
  return {
    open,
    collapsed,
    toggle: useCallback(() => setOpen((o) => !o), []),
    close: useCallback(() => setOpen(false), []),
    flip,
    expandAll: useCallback(() => setCollapsed(new Set()), []),
    collapseAll: useCallback(() => setCollapsed(new Set(branchKeys(toc))), [toc]),
  };
}
