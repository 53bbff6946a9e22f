// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { comicFileBase, comicPageImageUrl, COMIC_PRINT_BLOCKED, exportComicCover, printComicPages, printRange, type ComicPages, type PageImageDeps } from "./comicPrint";

let made: string[];
beforeEach(() => {
  made = [];
  let n = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => {
    const url = `blob:test/${++n}/${blob.type}`;
    made.push(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn();
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const comic = (count: number, missing: number[] = []): ComicPages => ({
  pageCount: count,
  coverIndex: 0,
  pageBytes: (i) => (missing.includes(i) || i < 0 || i >= count ? undefined : { bytes: new Uint8Array([i]), name: `pages/p${i + 1}.PNG` }),
});

/** A decoder that reports the given size for every picture, and canvases that note their size. */
function deps(width: number, height: number): PageImageDeps & { sizes: [number, number][] } {
  const sizes: [number, number][] = [];
  return {
    sizes,
    decode: async () => ({ width, height, source: {} as CanvasImageSource }),
    createCanvas: (w, h) => {
      sizes.push([w, h]);
      return { width: w, height: h, getContext: () => ({ drawImage() {} }), toDataURL: () => `data:image/jpeg;${w}x${h}` } as unknown as HTMLCanvasElement;
    },
  };
}

describe("comic extras", () => {
  it("makes file names from titles", () => {
    expect(comicFileBase("a/b:c?")).toBe("a_b_c_");
    expect(comicFileBase("")).toBe("book");
    expect(comicFileBase("x".repeat(80))).toHaveLength(60);
  });

  it("downloads a data-URL cover as <base>-封面.jpg, else the cover page's own bytes, and reports no cover", () => {
    const clicks: { href: string; download: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ href: this.href, download: this.download });
    });
    expect(exportComicCover({ title: "a/b:c?", cover: "data:image/jpeg;base64,AAAA" }, null)).toBe(true);
    expect(exportComicCover({ title: "星海", cover: null }, comic(3))).toBe(true);
    expect(exportComicCover({ title: "星海", cover: null }, null)).toBe(false);
    expect(clicks).toEqual([
      { href: "data:image/jpeg;base64,AAAA", download: "a_b_c_-封面.jpg" },
      { href: "blob:test/1/image/png", download: "星海-封面.png" },
    ]);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(2000);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:test/1/image/png");
  });

  it.each([
    // from, to, printed
    [5, 3, [5, 5]],
    [0, 99, [1, 10]],
    [3, 4, [3, 4]],
  ])("prints %s to %s of ten pages as %s", (from, to, [a, b]) => {
    expect(printRange(10, from, to)).toEqual({ from: a, to: b });
  });

  it("scales a large page down to 2000 px as a JPEG and keeps a small one's own bytes", async () => {
    const big = deps(3000, 1500);
    expect(await comicPageImageUrl(new Uint8Array([1]), "jpg", "compact", [], big)).toBe("data:image/jpeg;2000x1000");
    const small = deps(1200, 1800);
    expect(await comicPageImageUrl(new Uint8Array([1]), "png", "compact", [], small)).toBe("blob:test/2/image/png");
    expect(small.sizes).toEqual([]);
    const broken: PageImageDeps = { ...small, decode: () => Promise.reject(new Error("decode failed")) };
    expect(await comicPageImageUrl(new Uint8Array([1]), "webp", "compact", [], broken)).toBe("blob:test/3/image/webp");
    expect(await comicPageImageUrl(new Uint8Array([1]), "gif", "original", [], big)).toBe("blob:test/4/image/gif");
  });

  it("writes the chosen pages into a print window under the escaped title and prints it", async () => {
    const doc = document.implementation.createHTMLDocument("");
    const popup = { document: doc, focus: vi.fn(), print: vi.fn(), addEventListener: vi.fn() };
    const open = vi.spyOn(window, "open").mockReturnValue(popup as unknown as Window);
    const done = printComicPages(comic(10, [3]), { title: 'A&B "<x>"' }, { from: 3, to: 5, quality: "original" });
    await vi.advanceTimersByTimeAsync(1000);
    await done;
    expect(open).toHaveBeenCalledWith("", "_blank");
    expect([...doc.querySelectorAll(".cp img")].map((i) => i.getAttribute("alt"))).toEqual(["第 3 页", "第 5 页"]);
    expect(doc.title).toBe('《A&B "<x>"》第 3-5 页');
    expect(popup.print).toHaveBeenCalledOnce();
    // the pictures stay until the window has printed
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    const afterprint = popup.addEventListener.mock.calls.find(([name]) => name === "afterprint")![1] as () => void;
    afterprint();
    expect(URL.revokeObjectURL).toHaveBeenCalledTimes(2);
  });

  it("alerts when the print window is refused, and opens none for a range without pages", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    const done = printComicPages(comic(4), { title: "t" }, { from: 1, to: 4 }, deps(100, 100));
    await vi.runAllTimersAsync();
    await done;
    expect(alert).toHaveBeenCalledWith(COMIC_PRINT_BLOCKED);
    const open = vi.spyOn(window, "open");
    open.mockClear();
    const none = printComicPages(comic(4, [0, 1, 2, 3]), { title: "t" }, { from: 1, to: 4 });
    await vi.runAllTimersAsync();
    await none;
    expect(open).not.toHaveBeenCalled();
  });
});
