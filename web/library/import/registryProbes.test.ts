import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it } from "vitest";
import { setPlatform } from "../../formats";
import type { BookMeta } from "../types";
import { registryProbes } from "./registryProbes";

let restore = () => {};
afterEach(() => restore());

const cbz = () => new Blob([readFileSync(new URL("../../formats/comic/fixtures/book.cbz", import.meta.url))]);
const book = (format: BookMeta["format"], cover: string | null = null) => ({ id: "b", format, cover }) as BookMeta;

describe("import probes from the format registry", () => {
  it("makes a comic's cover thumbnail through the comic module", async () => {
    const decoded: string[] = [];
    restore = setPlatform({
      loadImage: async (bytes, mime) => {
        decoded.push(`${mime} ${bytes.length}`);
        return { width: 120, height: 160 } as never;
      },
      createCanvas: (w, h) => ({ width: w, height: h, getContext: () => ({ fillRect() {}, drawImage() {} }), toDataURL: () => `data:image/jpeg;${w}x${h}` }) as never,
    });
    const probes = registryProbes();
    expect(await probes.comicCoverThumbnail(cbz())).toBe("data:image/jpeg;120x160");
    expect(await probes.extractEmbeddedCover(book("comic"), cbz())).toBe("data:image/jpeg;120x160");
    expect(decoded).toEqual(["image/jpeg 511", "image/jpeg 511"]);
  });

  it("checks a MOBI through the MOBI module: a DRM-flagged copy is refused with its reason", async () => {
    const mobi = (name: string) => new Uint8Array(readFileSync(new URL(`../../formats/mobi/fixtures/${name}`, import.meta.url)));
    const probes = registryProbes();
    expect(await probes.probeMobiForImport(mobi("book-drm.mobi"))).toMatchObject({ ok: false, kf8: false, reason: expect.stringContaining("DRM") });
    expect(await probes.probeMobiForImport(mobi("book.mobi"))).toMatchObject({ ok: true, title: "山中来信", author: "林远" });
  });

  it("answers with the empty values for formats without a probe, keeps a cover a book has, and a broken comic gives no cover", async () => {
    const probes = registryProbes();
    expect(await probes.extractEmbeddedCover(book("txt", "data:x"), new Blob(["x"]))).toBe("data:x");
    expect(await probes.extractEmbeddedCover(book("comic", "data:kept"), cbz())).toBe("data:kept");
    expect(await probes.comicCoverThumbnail(new Blob(["not a zip"]))).toBe("");
  });
});
