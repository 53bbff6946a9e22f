// The two selection handles at the positions the page view reports; pressing one starts its drag.
import type { SelectionEngine, SelectionHandles as Handles } from "./types";

export function SelectionHandles(p: { handles: Handles | null; dragHandle: SelectionEngine["dragHandle"] | null }): JSX.Element | null {
  if (!p.handles || !p.dragHandle) return null;
  return (
    <>
      <div className="sel-handle sel-handle-start" style={{ left: p.handles.start.x, top: p.handles.start.y }} onPointerDown={p.dragHandle("start")} />
      <div className="sel-handle sel-handle-end" style={{ left: p.handles.end.x, top: p.handles.end.y }} onPointerDown={p.dragHandle("end")} />
    </>
  );
}
