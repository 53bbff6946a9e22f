// Test-only page (never part of the app's build): the share-image renderers and the structured pictures for
// Chromium tests (and, bundled into one script, for the desktop window). Every renderer's PNG comes back as
// base64, with a few pixels sampled and the texts drawn recorded.
import * as share from "../../../notes/share";
import * as structured from "../../../notes/structured";
import { rasterizeSvg } from "../../../host/save";
import { parseDraftBlocks } from "../../../notes/share/draftBlocks";
import { renderLongArticle } from "../../../notes/share/longArticle";

/** Texts drawn since the last `startRecording`, with the fill colour and the baseline of each (translation applied). */
const drawn: { text: string; fill: string; y: number }[] = [];
const fillText = CanvasRenderingContext2D.prototype.fillText;
CanvasRenderingContext2D.prototype.fillText = function (this: CanvasRenderingContext2D, text: string, x: number, y: number, maxWidth?: number) {
  drawn.push({ text, fill: String(this.fillStyle), y: this.getTransform().f + y });
  return maxWidth === undefined ? fillText.call(this, text, x, y) : fillText.call(this, text, x, y, maxWidth);
};

async function toBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

/** A PNG decoded onto a canvas. */
async function decoded(blob: Blob): Promise<CanvasRenderingContext2D> {
  const bmp = await createImageBitmap(blob);
  const c = document.createElement("canvas");
  c.width = bmp.width;
  c.height = bmp.height;
  const ctx = c.getContext("2d")!;
  ctx.drawImage(bmp, 0, 0);
  return ctx;
}

const hex = (d: Uint8ClampedArray, i: number) => "#" + [d[i], d[i + 1], d[i + 2]].map((v) => v.toString(16).padStart(2, "0")).join("").toUpperCase();

/** The colours (#RRGGBB) of the given pixels of a PNG, with its size. */
async function sample(blob: Blob, points: [number, number][]): Promise<{ width: number; height: number; colours: string[] }> {
  const ctx = await decoded(blob);
  const colours = points.map(([x, y]) => hex(ctx.getImageData(x, y, 1, 1).data, 0));
  return { width: ctx.canvas.width, height: ctx.canvas.height, colours };
}

/** How many pixels of each colour (#RRGGBB) a rectangle of a PNG holds. */
async function countColours(blob: Blob, x: number, y: number, w: number, h: number): Promise<Record<string, number>> {
  const d = (await decoded(blob)).getImageData(x, y, w, h).data;
  const out: Record<string, number> = {};
  for (let i = 0; i < d.length; i += 4) out[hex(d, i)] = (out[hex(d, i)] ?? 0) + 1;
  return out;
}

const api = {
  countColours,
  ...share,
  ...structured,
  rasterizeSvg,
  parseDraftBlocks,
  renderLongArticle,
  toBase64,
  sample,
  startRecording: () => void (drawn.length = 0),
  recorded: () => drawn.slice(),
};
export type CardsApi = typeof api;
(window as unknown as { qm: CardsApi }).qm = api;
document.title = "cards ready";
