// Decoding a picture from bytes, for the loaders that put images into books (EPUB, HTML, HTMLZ, DOCX, MOBI).
import { IMAGE_DECODE_FAILED } from "./images";
import { platform } from "./platform";

/** A decoded picture and its size in pixels. */
export interface Picture {
  image: CanvasImageSource;
  width: number;
  height: number;
}

export type DecodeImage = (bytes: Uint8Array, media: string) => Promise<Picture>;

export { IMAGE_DECODE_FAILED };

const MEDIA: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  jpe: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  webp: "image/webp",
  svg: "image/svg+xml",
  bmp: "image/bmp",
  avif: "image/avif",
  tiff: "image/tiff",
};

/** The media type of a picture file name's extension, or "" when it is not a picture type we know. */
export function pictureMediaOfName(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot >= 0 && MEDIA[name.slice(dot + 1).toLowerCase()]) || "";
}

/** The media type of a picture by its file name's extension; "image/*" when it is not a known one. */
export function mediaOfName(name: string): string {
  return pictureMediaOfName(name) || "image/*";
}

/**
 * Decodes by the platform (an image element behind an object URL, which also takes SVG); rejects with
 * "图片解码失败". Not an image bitmap: WebKitGTK draws those onto a canvas many times slower than an image.
 */
export const loadImage: DecodeImage = async (bytes, media = "image/*") => {
  const image = await platform().loadImage(bytes, media);
  return { image, width: image.width, height: image.height };
};
