// Painting a page image into a view's canvas: the paper (white unless told), the image fitted and centred.

/** What a host's page painter yields: anything with a pixel size that a canvas can draw. */
export type PageImage = HTMLCanvasElement | ImageBitmap | { width: number; height: number };

/** Fills the canvas with `ground` and draws `img` into it at the largest uniform scale that fits, centred. */
export function drawFitted(canvas: HTMLCanvasElement, img: PageImage | null, ground = "#ffffff"): void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.fillStyle = ground;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  if (!img || !(img.width > 0 && img.height > 0)) return;
  const s = Math.min(canvas.width / img.width, canvas.height / img.height);
  const w = img.width * s;
  const h = img.height * s;
  ctx.drawImage(img as CanvasImageSource, (canvas.width - w) / 2, (canvas.height - h) / 2, w, h);
}
