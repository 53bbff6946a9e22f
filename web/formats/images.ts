// Pictures inside books: decoding bytes into a drawable image (through the platform, so Node tests use a
// stand-in) and JPEG thumbnails for the shelf.
import { platform } from "./platform";

/** A decoded picture: drawable, with its natural size. */
export type LoadedImage = CanvasImageSource & { readonly width: number; readonly height: number };

export const IMAGE_DECODE_FAILED = "图片解码失败";

/** How long a picture may take to load before it counts as undecodable, and how long its decode is awaited. */
export const IMAGE_WAIT = { loadMs: 20_000, decodeMs: 2_000 } as const;

/**
 * The browser's decoder: the bytes as a Blob behind an object URL, loaded by an image element (which also
 * decodes SVG, unlike createImageBitmap); the URL is revoked whether loading succeeds or not. The element's
 * load and error events decide; `decode()` is only awaited for a bounded time afterwards, because in WebKit
 * its promise can stay pending for an image that has loaded (a book would then never finish its layout).
 */
export async function browserLoadImage(bytes: Uint8Array, mime = "image/*", wait: { loadMs: number; decodeMs: number } = IMAGE_WAIT): Promise<LoadedImage> {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mime || "image/*" }));
  const timers: ReturnType<typeof setTimeout>[] = [];
  const within = <T>(p: Promise<T>, ms: number, onTime: () => T | Promise<T>) =>
    Promise.race([p, new Promise<T>((resolve) => timers.push(setTimeout(() => resolve(onTime()), ms)))]);
  try {
    const img = new Image();
    await within(
      new Promise<void>((resolve, reject) => {
        img.onload = () => resolve();
        img.onerror = () => reject(new Error(IMAGE_DECODE_FAILED));
        img.src = url;
      }),
      wait.loadMs,
      () => Promise.reject(new Error(IMAGE_DECODE_FAILED)),
    );
    if (!img.naturalWidth || !img.naturalHeight) throw new Error(IMAGE_DECODE_FAILED);
    // decoded ahead of the first paint where the engine lets it; a loaded image draws either way
    await within(img.decode().catch(() => undefined), wait.decodeMs, () => undefined);
    return img;
  } catch {
    throw new Error(IMAGE_DECODE_FAILED);
  } finally {
    for (const t of timers) clearTimeout(t);
    URL.revokeObjectURL(url);
  }
}

/** Decodes with the platform's decoder; rejects with "图片解码失败". */
export function loadImage(bytes: Uint8Array, mime = "image/*"): Promise<LoadedImage> {
  return platform().loadImage(bytes, mime);
}

export const THUMBNAIL = { width: 360, height: 480, quality: 0.72 } as const;

/**
 * A JPEG data URL of the picture within 360 × 480 (never enlarged), on white so that transparent parts do
 * not turn black; "" when no canvas can be made or encoding fails.
 */
export function imageThumbnail(image: LoadedImage, maxW: number = THUMBNAIL.width, maxH: number = THUMBNAIL.height): string {
  try {
    if (!(image.width > 0 && image.height > 0)) return "";
    const scale = Math.min(maxW / image.width, maxH / image.height, 1);
    const w = Math.max(1, Math.round(image.width * scale));
    const h = Math.max(1, Math.round(image.height * scale));
    const canvas = platform().createCanvas(w, h);
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx || typeof canvas.toDataURL !== "function") return "";
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, w, h);
    ctx.drawImage(image, 0, 0, w, h);
    return canvas.toDataURL("image/jpeg", THUMBNAIL.quality);
  } catch {
    return "";
  }
}
