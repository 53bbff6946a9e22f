// A 2D context stand-in with fixed widths: a Latin letter or digit is 0.6 × the font size, anything else
// one font size. Enough for the breakers and the fitting, without fonts.
import type { CardContext } from "../mixedText";

export function fakeCtx(): CardContext & { drawn: { text: string; x: number; y: number; font: string }[] } {
  const ctx = {
    font: "400 40px serif",
    drawn: [] as { text: string; x: number; y: number; font: string }[],
    measureText(text: string) {
      const size = Number(/(\d+(?:\.\d+)?)px/.exec(ctx.font)?.[1] ?? 10);
      let w = 0;
      for (const c of Array.from(text)) w += /[A-Za-z0-9]/.test(c) ? 0.6 * size : size;
      return { width: w } as TextMetrics;
    },
    fillText(text: string, x: number, y: number) {
      ctx.drawn.push({ text, x, y, font: ctx.font });
    },
  };
  return ctx;
}
