import { describe, expect, it } from "vitest";
import { doubleClickZoom, zoomBy, zoomLabel, ZOOM_IN, ZOOM_OUT } from "./zoom";

const s = (fitMode: string, customScale: number) => ({ fitMode, customScale });

describe("zoom", () => {
  it.each([
    [s("custom", 1), ZOOM_IN, 1.15],
    [s("custom", 1.15), ZOOM_OUT, 1],
    [s("custom", 4), ZOOM_IN, 4],
    [s("custom", 0.4), ZOOM_OUT, 0.4],
    [s("page", 3), ZOOM_IN, 1.15],
    [s("width", 2), ZOOM_OUT, 0.87],
  ])("%o × %f → %f, custom fit", (start, f, scale) => {
    expect(zoomBy(start, f)).toEqual({ fitMode: "custom", customScale: scale });
  });

  it("double click: back to page fit from a zoom, else 1.5 or the natural size clamped", () => {
    expect(doubleClickZoom(s("custom", 1.2), null, 500)).toEqual({ fitMode: "page", customScale: 1 });
    expect(doubleClickZoom(s("page", 1), null, 500)).toEqual({ fitMode: "custom", customScale: 1.5 });
    expect(doubleClickZoom(s("custom", 1.01), { width: 1000 }, 500)).toEqual({ fitMode: "custom", customScale: 2 });
    expect(doubleClickZoom(s("page", 1), { width: 100 }, 500)).toEqual({ fitMode: "custom", customScale: 1.01 });
    expect(doubleClickZoom(s("page", 1), { width: 9000 }, 500)).toEqual({ fitMode: "custom", customScale: 4 });
  });

  it("labels the value button", () => {
    expect(zoomLabel(s("custom", 1.12))).toBe("112%");
    expect(zoomLabel(s("page", 1.12))).toBe("适应");
  });
});
