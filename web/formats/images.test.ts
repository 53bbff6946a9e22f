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
