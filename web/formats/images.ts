// Pictures inside books: decoding bytes into a drawable image (through the platform, so Node tests use a
// stand-in) and JPEG thumbnails for the shelf.
import { platform } from "./platform";

/** A decoded picture: drawable, with its natural size. */
export type LoadedImage = CanvasImageSource & { readonly width: number; readonly height: number };

export const IMAGE_DECODE_FAILED = "图片解码失败";

/**
 * The browser's decoder: the bytes as a Blob behind an object URL, decoded by an image element (which
 * also decodes SVG, unlike createImageBitmap); the URL is revoked whether decoding succeeds or not.
 */
export async function browserLoadImage(bytes: Uint8Array, mime = "image/*"): Promise<LoadedImage> {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mime || "image/*" }));
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    if (!img.naturalWidth || !img.naturalHeight) throw new Error(IMAGE_DECODE_FAILED);
    return img;
  } catch {
    throw new Error(IMAGE_DECODE_FAILED);
  } finally {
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
