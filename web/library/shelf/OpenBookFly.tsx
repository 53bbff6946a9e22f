import { useEffect, useState } from "react";
import { coverKey, pickCoverPalette } from "../covers/palette";
import { cleanCoverTitle } from "../covers/title";
import type { BookMeta } from "../types";
import { prefersReducedMotion } from "./hooks";

export interface FlyRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

const FADE_AT_MS = 360;
const REMOVE_AT_MS = 600;

/** The cover colour growing from the card to the whole window while the reader opens. */
export function OpenBookFly({ rect, book, onDone }: { rect: FlyRect; book: BookMeta; onDone(): void }) {
  const [phase, setPhase] = useState<"" | "flying" | "fading">("");
  useEffect(() => {
    const frame = requestAnimationFrame(() => setPhase("flying"));
    const fade = setTimeout(() => setPhase("fading"), FADE_AT_MS);
    const done = setTimeout(onDone, REMOVE_AT_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(fade);
      clearTimeout(done);
    };
  }, [onDone]);
  const palette = pickCoverPalette(coverKey(book));
  const cls = ["book-fly", phase === "flying" && "flying", phase === "fading" && "flying fading", prefersReducedMotion() && "reduced"]
    .filter(Boolean)
    .join(" ");
  return (
    <div
      className={cls}
      aria-hidden="true"
      style={{ left: rect.x, top: rect.y, width: rect.w, height: rect.h, background: palette.bg, color: palette.ink }}
    >
      <div className="qm-title">{cleanCoverTitle(book.title)}</div>
    </div>
  );
}
