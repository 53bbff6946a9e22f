// The reader's layers and the rules between them: the search, bookmarks and marks panels exclude each
// other and close the settings drawer; the settings and account drawers exclude each other; focus mode
// closes all of them and the contents. Each layer takes its turn of Escape in the reader's order (the
// search panel's turn is taken by the view, which also drops the active hit).
import { useCallback, useRef, useState } from "react";
import { useEscapeLayer } from "../../ui/keys";
import { layerRank } from "./layers";
import { useFocusMode, type FocusMode } from "./useFocusMode";

export type SidePanel = "bookmarks" | "search" | "marks";

export interface ReaderLayers {
  panel: SidePanel | null;
  togglePanel(p: SidePanel): void;
  openPanel(p: SidePanel): void;
  closePanel(): void;
  settingsOpen: boolean;
  toggleSettings(): void;
  closeSettings(): void;
  accountOpen: boolean;
  toggleAccount(): void;
  closeAccount(): void;
  shortcuts: boolean;
  toggleShortcuts(): void;
  closeShortcuts(): void;
  focus: FocusMode;
  /** A new opening: every layer closed. */
  reset(): void;
}

export function useReaderLayers(closeToc: () => void): ReaderLayers {
  const [panel, setPanel] = useState<SidePanel | null>(null);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [accountOpen, setAccountOpen] = useState(false);
  const [shortcuts, setShortcuts] = useState(false);
  const tocRef = useRef(closeToc);
  tocRef.current = closeToc;

  const focus = useFocusMode(() => {
    setPanel(null);
    setSettingsOpen(false);
    setAccountOpen(false);
    tocRef.current();
  });

  const togglePanel = useCallback((p: SidePanel) => {
    setPanel((cur) => (cur === p ? null : p));
    setSettingsOpen(false);
  }, []);
  const openPanel = useCallback((p: SidePanel) => {
    setPanel(p);
    setSettingsOpen(false);
  }, []);
  const closePanel = useCallback(() => setPanel(null), []);
  const toggleSettings = useCallback(() => {
    setSettingsOpen((o) => !o);
    setAccountOpen(false);
  }, []);
  const closeSettings = useCallback(() => setSettingsOpen(false), []);
  const toggleAccount = useCallback(() => {
    setAccountOpen((o) => !o);
    setSettingsOpen(false);
  }, []);
  const closeAccount = useCallback(() => setAccountOpen(false), []);
  const toggleShortcuts = useCallback(() => setShortcuts((o) => !o), []);
  const closeShortcuts = useCallback(() => setShortcuts(false), []);
  const reset = useCallback(() => {
    setPanel(null);
    setSettingsOpen(false);
    setAccountOpen(false);
    setShortcuts(false);
  }, []);

  useEscapeLayer(focus.on, focus.leave, layerRank("focus"));
  useEscapeLayer(shortcuts, closeShortcuts, layerRank("shortcuts"));
  useEscapeLayer(settingsOpen, closeSettings, layerRank("settings"));
  useEscapeLayer(accountOpen, closeAccount, layerRank("account"));
  useEscapeLayer(panel === "marks", closePanel, layerRank("marks"));
  useEscapeLayer(panel === "bookmarks", closePanel, layerRank("bookmarks"));

  return {
    panel,
    togglePanel,
    openPanel,
    closePanel,
    settingsOpen,
    toggleSettings,
    closeSettings,
    accountOpen,
    toggleAccount,
    closeAccount,
    shortcuts,
    toggleShortcuts,
    closeShortcuts,
    focus,
    reset,
  };
}
