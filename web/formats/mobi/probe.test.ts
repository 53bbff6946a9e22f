// The import's MOBI probe as the registry runs it: calibre's MOBI with a cover gets a thumbnail of its
// JPEG cover record, a BMP record is no cover, a DRM-flagged file is refused with its reason.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { setPlatform } from "../platform";
import { formatModule } from "../registry";
import { buildMobi } from "./testkit";
import { mobiCoverImage } from "./probe";

let restore = () => {};
afterEach(() => restore());

const fixture = (name: string) => new Uint8Array(readFileSync(join(import.meta.dirname, "fixtures", name)));
const decoded: string[] = [];
const stubPictures = () => {
  decoded.length = 0;
  restore = setPlatform({
    loadImage: async (_bytes, mime) => {
      decoded.push(mime);
      return { width: 600, height: 800 } as never;
    },
    createCanvas: (w, h) => ({ width: w, height: h, getContext: () => ({ fillRect() {}, drawImage() {} }), toDataURL: () => `data:image/jpeg;${w}x${h}` }) as never,
  });
};

describe("MOBI import probe", () => {
  it("makes the cover thumbnail of calibre's MOBI from its cover record", async () => {
    stubPictures();
    const probe = await formatModule("mobi").probe!(fixture("cover.mobi"));
    expect(probe).toMatchObject({ ok: true, title: "山中来信", author: "林远", cover: "data:image/jpeg;360x480", kf8: false });
    expect(decoded).toEqual(["image/jpeg"]);
  });

  it("gives no cover for a book without one, and refuses the DRM-flagged copy", async () => {
    stubPictures();
    expect(await formatModule("mobi").probe!(fixture("book.mobi"))).toMatchObject({ ok: true, cover: "" });
    const drm = await formatModule("mobi").probe!(fixture("book-drm.mobi"));
    expect(drm).toMatchObject({ ok: false, reason: expect.stringContaining("DRM"), cover: "" });
    expect(decoded).toEqual([]);
  });

  it("does not take a BMP record for a cover", () => {
    const bmp = Uint8Array.from([0x42, 0x4d, 1, 2, 3]);
    const book = buildMobi({ textRecords: [new TextEncoder().encode("a")], otherRecords: [bmp], exth: [{ type: 201, data: Uint8Array.from([0, 0, 0, 0]) }] });
    expect(mobiCoverImage(book)).toBeNull();
  });
});
