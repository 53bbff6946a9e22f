// Picture types and sizes from the first bytes: tables of headers, and the real pictures of the EPUB fixture.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { unzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { imageTypeFromName, mimeFromImageBytes, pictureSize } from "./imageBytes";

const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === "string" ? Array.from(p, (c) => c.charCodeAt(0)) : p)));
const le16 = (n: number) => [n & 255, n >> 8];
const le24 = (n: number) => [n & 255, (n >> 8) & 255, n >> 16];

describe("picture bytes", () => {
  it.each([
    ["JPEG", bytes([0xff, 0xd8, 0xff, 0xe0]), "image/jpeg"],
    ["PNG", bytes([0x89], "PNG\r\n\x1a\n"), "image/png"],
    ["PNG cut short", bytes([0x89], "PNG"), ""],
    ["GIF", bytes("GIF8"), "image/gif"],
    ["WebP (bytes 8–11)", bytes("RIFF", [0, 0, 0, 0], "WEBP"), "image/webp"],
    ["BMP", bytes("BM"), "image/bmp"],
    ["text", bytes("<svg"), ""],
    ["nothing", bytes(), ""],
  ])("%s → %s", (_, b, type) => expect(mimeFromImageBytes(b)).toBe(type));

  it.each([
    ["GIF", bytes("GIF89a", le16(300), le16(200)), { width: 300, height: 200 }],
    ["WebP lossy", bytes("RIFF", [0, 0, 0, 0], "WEBPVP8 ", [0, 0, 0, 0], [0, 0, 0, 0x9d, 0x01, 0x2a], le16(640), le16(480)), { width: 640, height: 480 }],
    ["WebP extended", bytes("RIFF", [0, 0, 0, 0], "WEBPVP8X", [0, 0, 0, 0], [0, 0, 0, 0], le24(99), le24(49)), { width: 100, height: 50 }],
    ["PNG without its header chunk", bytes([0x89], "PNG\r\n\x1a\n"), null],
    ["JPEG without a frame", bytes([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xd9, 0, 0]), null],
  ])("size of %s", (_, b, size) => expect(pictureSize(b)).toEqual(size));

  it("reads the sizes of the JPEG and PNG that ImageMagick made for the EPUB fixture", () => {
    const entries = unzipSync(readFileSync(join(import.meta.dirname, "epub", "fixtures", "book.epub")));
    expect(pictureSize(entries["EPUB/media/cover.jpg"])).toEqual({ width: 120, height: 160 });
    expect(pictureSize(entries["EPUB/media/file0.png"])).toEqual({ width: 64, height: 32 });
  });

  it.each([
    ["a.JPE", "image/jpeg"],
    ["b.svg", "image/svg+xml"],
    ["c.avif", "image/avif"],
    ["d.txt", "application/octet-stream"],
    ["noext", "application/octet-stream"],
  ])("type of the name %s", (name, type) => expect(imageTypeFromName(name)).toBe(type));
});
