// A reader's pain line split from the turn of thought the book offers, at the first marker that stands past
// the line's first quarter and leaves a turn of at least six characters.

export const TURN_MARKERS = [
  "｜转机：",
  "|转机：",
  "——转机：",
  "——其实",
  "——但",
  "——可",
  "——而",
  "；其实",
  "，其实",
  "。其实",
  "其实，",
  "其实",
  "然而",
  "可是",
  "但是",
  "但真正",
  "但",
  "真正的问题是",
  "关键在于",
  "本质上是",
];

/** The pain and its turn; the turn is empty when the line has none. */
export function splitPainTurn(text: string): { pain: string; turn: string } {
  const t = (text ?? "").trim();
  const after = Math.max(2, Math.floor(t.length / 4));
  for (const marker of TURN_MARKERS) {
    const at = t.indexOf(marker);
    if (at <= after) continue;
    const dropMarker = marker.startsWith("｜") || marker.startsWith("|") || marker.includes("转机");
    const turn = t
      .slice(dropMarker ? at + marker.length : at)
      .replace(/^——/, "")
      .trim();
    if (turn.length >= 6) return { pain: t.slice(0, at).replace(/[。；;，,]+$/, "").trim(), turn };
  }
  return { pain: t, turn: "" };
}
