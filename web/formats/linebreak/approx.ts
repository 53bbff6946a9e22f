// A measuring context without a canvas: Chinese and full-width characters one em, everything else half.
// Used where no canvas can be made, and by tests as their deterministic measurer.
import type { MeasureContext } from "./measure";

const FONT_SIZE = /(\d+(?:\.\d+)?)px/;
const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]|[\ud800-\udbff][\udc00-\udfff]/g;

export function approximateContext(): MeasureContext & { measured: number } {
  const ctx = {
    font: "10px sans-serif",
    measured: 0,
    measureText(text: string) {
      ctx.measured++;
      const size = Number(FONT_SIZE.exec(ctx.font)?.[1] ?? 10);
      const wide = text.match(WIDE)?.length ?? 0;
      const units = [...text].length;
      return { width: size * (wide + 0.5 * (units - wide)) };
    },
  };
  return ctx;
}
