// The toolbar over a selection: copy, note, highlight (a long press opens the four-colour palette), and
// AI, which hands the selected text to the study dock.
import { useEffect, useRef } from "react";
import { HIGHLIGHT_COLORS, type MarkColor } from "../../store/records";
import "./marks.css";
import type { ViewportPoint } from "./types";

/** How long "划线" must be held to open the palette instead of highlighting in yellow. */
export const PALETTE_HOLD_MS = 450;

/** The toolbar's bottom centre: x kept 150 px inside the window, y 36 px above the anchor and at least 72. */
export function toolbarPosition(anchor: ViewportPoint, innerWidth: number): ViewportPoint {
  return { x: Math.max(150, Math.min(innerWidth - 150, anchor.x)), y: Math.max(72, anchor.y - 36) };
}

export interface SelectionToolbarProps {
  anchor: ViewportPoint;
  paletteOpen: boolean;
  onPalette(open: boolean): void;
  onCopy(): void;
  onNote(): void;
  onHighlight(color: MarkColor): void;
  onAi?(): void;
}

export function SelectionToolbar(p: SelectionToolbarProps): JSX.Element {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** The palette opened from this press: its release makes no mark. */
  const held = useRef(false);
  const cancel = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => cancel, []);
  const latest = useRef(p);
  latest.current = p;

  const pos = toolbarPosition(p.anchor, typeof window !== "undefined" ? window.innerWidth : 1200);
  return (
    <div
      className="sel-toolbar"
      role="toolbar"
      style={{ left: pos.x, top: pos.y }}
      // presses on the toolbar are the toolbar's, never the page's
      onPointerDown={(e) => e.stopPropagation()}
      onMouseDown={(e) => e.preventDefault()}
    >
      <button type="button" className="sel-btn" onClick={p.onCopy}>
        复制
      </button>
      <button type="button" className="sel-btn" onClick={p.onNote}>
        笔记
      </button>
      <button
        type="button"
        className="sel-btn sel-mark"
        title="划线（长按选择颜色）"
        onPointerDown={(e) => {
          if (e.button !== 0) return;
          cancel();
          held.current = false;
          timer.current = setTimeout(() => {
            timer.current = null;
            held.current = true;
            latest.current.onPalette(true);
          }, PALETTE_HOLD_MS);
        }}
        onPointerUp={cancel}
        onPointerLeave={cancel}
        onPointerCancel={cancel}
        // released before the palette opened (or Enter, or a click from elsewhere): yellow at once
        onClick={() => {
          if (held.current) {
            held.current = false;
            return;
          }
          p.onHighlight("yellow");
        }}
      >
        划线
      </button>
      {p.onAi && (
        <button type="button" className="sel-btn sel-ai" onClick={p.onAi}>
          AI
        </button>
      )}
      {p.paletteOpen && (
        <div className="sel-palette">
          {HIGHLIGHT_COLORS.map((c) => (
            <button key={c.key} type="button" className={`sel-color c-${c.key}`} title={`${c.name}高亮`} aria-label={`${c.name}高亮`} onClick={() => p.onHighlight(c.key)} />
          ))}
        </div>
      )}
    </div>
  );
}
