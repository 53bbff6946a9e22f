// Decoding a picture from bytes, for the loaders that put images into books (HTML, HTMLZ, DOCX).

/** A decoded picture and its size in pixels. */
export interface Picture {
  image: CanvasImageSource;
  width: number;
  height: number;
}

export type DecodeImage = (bytes: Uint8Array, media: string) => Promise<Picture>;

export const IMAGE_DECODE_FAILED = "图片解码失败";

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

/** Decodes by the platform (an image bitmap, or an image element for SVG); rejects with "图片解码失败". */
export const loadImage: DecodeImage = async (bytes, media = "image/*") => {
  const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: media || "image/*" });
  if (typeof createImageBitmap === "function" && media !== "image/svg+xml") {
    try {
      const bitmap = await createImageBitmap(blob);
      return { image: bitmap, width: bitmap.width, height: bitmap.height };
    } catch {
      // fall through to the image element, which some engines decode more types with
    }
  }
  if (typeof Image !== "function") throw new Error(IMAGE_DECODE_FAILED);
  const url = URL.createObjectURL(blob);
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    return { image: img, width: img.naturalWidth, height: img.naturalHeight };
  } catch {
    throw new Error(IMAGE_DECODE_FAILED);
  } finally {
    URL.revokeObjectURL(url);
  }
};
