// The book formats in Chromium with the installed CJK fonts: painting in every theme, kinsoku and glue
// with real measurements, no line past the page box, and the background layout on the timer path.
import { beforeAll, describe, expect, it } from "vitest";
import { watchProblems, useServedPage } from "./harness";
import type { FormatsApi } from "./pages/formats/main";

declare const window: { qm: FormatsApi };
const FONT = '"Noto Serif CJK SC", serif';

describe("book formats in Chromium", () => {
  const served = useServedPage({ testPage: "formats" });
  let problems: string[];
  beforeAll(async () => {
    problems = watchProblems(served.session.page);
    await served.session.page.goto(served.server.url);
    await served.session.page.waitForFunction(() => document.title === "formats ready");
  });

  it("paints a non-blank page in every reader theme", async () => {
    const result = await served.session.page.evaluate(async (font) => {
      const qm = window.qm;
      const book = qm.TxtBook.fromBytes(new TextEncoder().encode(qm.makeNovel(20_000, 5)));
      const out: Record<string, { corner: string; inked: number; bg: string }> = {};
      for (const [theme, colours] of Object.entries(qm.READER_THEMES)) {
        const canvas = await book.render(1, 600, 800, 1, { theme, fontFamily: font });
        const data = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
        const hex = (i: number) => "#" + [0, 1, 2].map((k) => data[i + k].toString(16).padStart(2, "0")).join("");
        let inked = 0;
        for (let i = 0; i < data.length; i += 4) if (hex(i) !== colours.bg) inked++;
        out[theme] = { corner: hex(0), inked, bg: colours.bg };
      }
      return out;
    }, FONT);
    expect(Object.keys(result)).toHaveLength(9);
    for (const [theme, r] of Object.entries(result)) {
      expect(r.corner, theme).toBe(r.bg);
      expect(r.inked, theme).toBeGreaterThan(5000);
    }
    expect(problems).toEqual([]);
  });

  it("keeps kinsoku and glue with real fonts, and no line passes the page box", async () => {
    const r = await served.session.page.evaluate((font) => {
      const qm = window.qm;
      const { blocks } = qm.buildTxtBook(qm.makeNovel(60_000, 6));
      const canvas = document.createElement("canvas");
      const ctx = canvas.getContext("2d")!;
      const bad: string[] = [];
      let lines = 0;
      let glued = 0;
      for (const [w, h, fontSize, paddingX] of [
        [360, 640, 18, 16],
        [600, 800, 19, 40],
        [1000, 700, 24, 60],
      ]) {
        const o = { w, h, fontSize, lineHeight: 1.8, fontFamily: font, paddingX };
        const { pages } = qm.paginateAll(blocks, o);
        for (const page of pages)
          for (const line of page.lines) {
            lines++;
            const fontStr = `${line.weight} ${line.size}px ${font}`;
            const measure = qm.measurerFor(ctx, fontStr);
            const trimmed = line.text.replace(/\s+$/, "");
            const right = line.x + qm.textWidth(trimmed, line.size, measure) + line.spacing * [...trimmed].length;
            if (right > w + 0.5) bad.push(`overflow ${right} > ${w}: ${line.text}`);
            if (!line.firstInBlock && qm.NO_START_CHARS.includes(line.text[0])) bad.push(`starts with ${line.text[0]}: ${line.text}`);
            if (!line.lastInBlock && qm.NO_END_CHARS.includes(trimmed[trimmed.length - 1])) bad.push(`ends with opener: ${line.text}`);
            const offs = qm.charOffsets(line.text, line.size, measure, line.spacing, line.hyphens);
            for (let i = 1; i < line.text.length; i++)
              if (qm.glueBetween(line.text[i - 1], line.text[i])) {
                glued++;
                const gap = offs[i] - offs[i - 1] - measure(line.text[i - 1]) - line.spacing;
                if (Math.abs(gap - 0.25 * line.size) > 0.01) bad.push(`glue ${gap} in ${line.text}`);
              }
          }
      }
      qm.setFont(ctx, `400 20px ${font}`);
      return { bad: bad.slice(0, 5), lines, glued, han: qm.measurerFor(ctx, `400 20px ${font}`)("中") };
    }, FONT);
    expect(r.bad).toEqual([]);
    expect(r.lines).toBeGreaterThan(1000);
    expect(r.glued).toBeGreaterThan(20);
    expect(r.han).toBeCloseTo(20, 1); // the CJK font is in use: a Han character is one em wide
  });

  it("finishes the background layout through timer slices where there is no idle callback", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const restore = qm.setPlatform({ requestIdle: null });
      try {
        const book = qm.TxtBook.fromBytes(new TextEncoder().encode(qm.makeNovel(300_000, 30)));
        let first = 0;
        const done = new Promise<void>((ok) => {
          void book.render(0, 600, 800, 1, undefined, ok).then(() => (first = book.pageCount));
        });
        await done;
        return { first, full: book.pageCount, partial: book.partial, cached: book.layoutCache.size };
      } finally {
        restore();
      }
    });
    expect(r.first).toBeGreaterThanOrEqual(6);
    expect(r.full).toBeGreaterThan(r.first);
    expect(r).toMatchObject({ partial: false, cached: 1 });
  });

  it("paints the first page from the file's first stretch exactly as a layout of the whole book does (the body at once, the whole page once complete)", async () => {
    const r = await served.session.page.evaluate(async (font) => {
      const qm = window.qm;
      const layout = { fontSize: 19, lineHeight: 1.9, fontFamily: font, theme: "paper" };
      const bytes = new TextEncoder().encode(qm.makeNovel(1_000_000, 50));
      const lines = (b: InstanceType<typeof qm.FlowBook>) =>
        JSON.stringify(b.pages[0].lines.map((l) => [l.text, l.start, l.block, l.x, l.y, l.spacing, l.hyphens]));
      const pixels = async (b: InstanceType<typeof qm.FlowBook>) => {
        const c = await b.render(0, 720, 960, 1, layout);
        return Array.from(c.getContext("2d")!.getImageData(0, 0, c.width, c.height).data);
      };
      // as the reader opens a stored file: its head read first, the rest behind it
      const streaming = await qm.TxtBook.load(new Blob([bytes]));
      const firstPainted = await pixels(streaming);
      const built = streaming.blocks.length;
      const streamedLines = lines(streaming);
      const partial = streaming.partial;
      // the body of the page as first painted, below the running head (whose page total is not known yet)
      const head = streaming.pages[0];
      const bodyRow = Math.ceil((head.headerY ?? 0) + (head.chromeSize ?? 0));
      const bodyTop = bodyRow < head.lines[0].y - head.lines[0].size ? bodyRow * 720 * 4 : -1;
      const whole = qm.buildTxtBook(qm.decodeText(bytes));
      const full = new qm.FlowBook("paper");
      full.setContent(whole.blocks, whole.toc);
      full.paginateWith(layout, 720, 960);
      // once its layout is complete the streamed book paints its first page as the whole book's
      await streaming.completeContent();
      streaming.paginateWith(layout, 720, 960);
      const [a, b] = [await pixels(streaming), await pixels(full)];
      let differing = a.length === b.length ? 0 : -1;
      for (let i = 0; differing >= 0 && i < a.length; i++) if (a[i] !== b[i]) differing++;
      let firstDiffering = firstPainted.length === b.length && bodyTop >= 0 ? 0 : -1;
      for (let i = bodyTop; firstDiffering >= 0 && i < b.length; i++) if (firstPainted[i] !== b[i]) firstDiffering++;
      const same = streamedLines === lines(full);
      return { built, partial, total: whole.blocks.length, same, differing, firstDiffering, pages: [streaming.pageCount, full.pageCount] };
    }, FONT);
    expect(r.built).toBeLessThan(r.total / 10);
    expect(r.partial).toBe(true);
    expect(r.same).toBe(true);
    expect(r.firstDiffering).toBe(0);
    expect(r.differing).toBe(0);
    expect(r.pages[0]).toBe(r.pages[1]);
  });

  it("lays a book that is one 5 MB line out lazily: a few pages first, then the rest in slices", async () => {
    const r = await served.session.page.evaluate(async (font) => {
      const qm = window.qm;
      const layout = { fontSize: 19, lineHeight: 1.9, fontFamily: font, theme: "paper" };
      const book = qm.TxtBook.fromBytes(new TextEncoder().encode("字".repeat(1_747_626)));
      let complete!: () => void;
      const done = new Promise<void>((ok) => (complete = ok));
      await book.render(0, 720, 960, 1, layout, () => complete());
      const first = book.pageCount;
      await book.render(first - 1, 720, 960, 1, layout);
      await done;
      const p = book.pages[book.pageCount - 1];
      const last = p.lines[p.lines.length - 1];
      return { first, pages: book.pageCount, end: last.start + last.text.length };
    }, FONT);
    expect(r.first).toBeLessThan(20);
    expect(r.pages).toBeGreaterThan(1_747_626 / 1000);
    expect(r.end).toBe(1_747_626);
  });

  it("segments Chinese into words with the browser's segmenter", async () => {
    const segs = await served.session.page.evaluate(() => window.qm.segmentWords("我们今天回到故乡").map((s) => s.segment));
    expect(segs.join("")).toBe("我们今天回到故乡");
    expect(segs.some((s) => s.length > 1)).toBe(true);
  });
});
