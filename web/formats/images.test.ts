import { afterEach, describe, expect, it } from "vitest";
import { imageThumbnail, type LoadedImage } from "./images";
import { setPlatform } from "./platform";
import type { PageCanvas } from "./types";

let restore = () => {};
afterEach(() => restore());

/** Canvases whose JPEG is their size and whose drawing is written down. */
function jpegCanvases() {
  const drawn: string[] = [];
  restore = setPlatform({
    createCanvas: (w, h) =>
      ({
        width: w,
        height: h,
        getContext: () => ({
          set fillStyle(v: string) {
            drawn.push("fill " + v);
          },
          fillRect: (...a: number[]) => drawn.push("rect " + a.join(",")),
          drawImage: (_img: unknown, ...a: number[]) => drawn.push("image " + a.join(",")),
        }),
        toDataURL: (type: string, q: number) => `data:${type};q=${q};${w}x${h}`,
      }) as unknown as PageCanvas,
  });
  return drawn;
}
const img = (width: number, height: number) => ({ width, height }) as unknown as LoadedImage;

describe("imageThumbnail", () => {
  it.each([
    [1000, 3000, "160x480"],
    [100, 100, "100x100"],
    [3600, 480, "360x48"],
    [2000, 1, "360x1"],
  ])("%i × %i → %s, never enlarged", (w, h, size) => {
    jpegCanvases();
    expect(imageThumbnail(img(w, h))).toBe(`data:image/jpeg;q=0.72;${size}`);
  });

  it("paints white under the picture, so transparent parts stay white", () => {
    const drawn = jpegCanvases();
    imageThumbnail(img(10, 20));
    expect(drawn).toEqual(["fill #ffffff", "rect 0,0,10,20", "image 0,0,10,20"]);
  });

  it("gives nothing for a picture without size or where no canvas can be made", () => {
    jpegCanvases();
    expect(imageThumbnail(img(0, 10))).toBe("");
    restore();
    restore = setPlatform({ createCanvas: () => null });
    expect(imageThumbnail(img(10, 10))).toBe("");
  });
});

describe("the browser's picture decoder", () => {
  /** An image element stand-in: `load` says what the element does once given its address. */
  function fakeImage(load: "load" | "error" | "never", decode: "resolve" | "reject" | "never", size = 40) {
    const revoked: string[] = [];
    const g = globalThis as unknown as Record<string, unknown>;
    const saved = { Image: g.Image, create: URL.createObjectURL, revoke: URL.revokeObjectURL };
    g.Image = class {
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      naturalWidth = 0;
      naturalHeight = 0;
      set src(_url: string) {
        setTimeout(() => {
          if (load === "load") {
            this.naturalWidth = this.naturalHeight = size;
            this.onload?.();
          } else if (load === "error") this.onerror?.();
        }, 1);
      }
      decode() {
        return decode === "resolve" ? Promise.resolve() : decode === "reject" ? Promise.reject(new Error("EncodingError")) : new Promise<void>(() => {});
      }
    };
    URL.createObjectURL = () => "blob:fake";
    URL.revokeObjectURL = (u: string) => void revoked.push(u);
    restore = () => {
      g.Image = saved.Image;
      URL.createObjectURL = saved.create;
      URL.revokeObjectURL = saved.revoke;
    };
    return revoked;
  }
  const WAIT = { loadMs: 200, decodeMs: 20 };

  it.each([
    ["loads and decodes", "load", "resolve", 40],
    ["a decode that never settles does not hold a loaded picture back", "load", "never", 40],
    ["a decode that fails does not lose a loaded picture", "load", "reject", 40],
  ] as const)("%s", async (_name, load, decode, size) => {
    const { browserLoadImage } = await import("./images");
    const revoked = fakeImage(load, decode);
    const img = await browserLoadImage(new Uint8Array([1]), "image/png", WAIT);
    expect((img as unknown as { naturalWidth: number }).naturalWidth).toBe(size);
    expect(revoked).toEqual(["blob:fake"]);
  });

  it.each([
    ["an error event", "error", "resolve", 40],
    ["no load event in time", "never", "resolve", 40],
    ["a picture of no size", "load", "resolve", 0],
  ] as const)("rejects %s with the decode message", async (_name, load, decode, size) => {
    const { browserLoadImage, IMAGE_DECODE_FAILED } = await import("./images");
    const revoked = fakeImage(load, decode, size);
    await expect(browserLoadImage(new Uint8Array([1]), "image/png", WAIT)).rejects.toThrow(IMAGE_DECODE_FAILED);
    expect(revoked).toEqual(["blob:fake"]);
  });
});
