import { describe, expect, it } from "vitest";
import { useServedPage } from "./harness";

describe("rasterizeSvg in Chromium", () => {
  const served = useServedPage({ testPage: "save" });

  it("draws at the scale, gives JPEG a white ground, and names an SVG that does not load", async () => {
    const page = await served.session.browser.newPage();
    try {
      await page.goto(served.server.url);
      await page.waitForFunction(() => window.__saveProbe !== undefined);
      const got = await page.evaluate(async () => {
        const { rasterizeSvg } = window.__saveProbe!;
        const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect x="100" y="100" width="200" height="100" fill="#c00"/></svg>';
        const pixel = async (blob: Blob, x: number, y: number) => {
          const bitmap = await createImageBitmap(blob);
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const ctx = canvas.getContext("2d")!;
          ctx.drawImage(bitmap, 0, 0);
          return { size: [bitmap.width, bitmap.height], rgba: [...ctx.getImageData(x, y, 1, 1).data] };
        };
        const png = await rasterizeSvg(svg, 400, 300);
        const jpeg = await rasterizeSvg(svg, 400, 300, 1, "image/jpeg");
        let failure = "";
        await rasterizeSvg("<not svg", 10, 10).catch((e: Error) => (failure = e.message));
        return {
          png: { type: png.type, ...(await pixel(png, 2, 2)), centre: (await pixel(png, 400, 300)).rgba },
          jpeg: { type: jpeg.type, ...(await pixel(jpeg, 2, 2)) },
          failure,
        };
      });
      expect(got.png.type).toBe("image/png");
      expect(got.png.size).toEqual([800, 600]);
      expect(got.png.rgba[3]).toBe(0);
      expect(got.png.centre.slice(0, 3)).toEqual([204, 0, 0]);
      expect(got.jpeg.type).toBe("image/jpeg");
      expect(got.jpeg.size).toEqual([400, 300]);
      for (const channel of got.jpeg.rgba.slice(0, 3)) expect(channel).toBeGreaterThan(245);
      expect(got.failure).toBe("SVG 载入失败（可能是画布尺寸过大）");
    } finally {
      await page.close();
    }
  });
});
