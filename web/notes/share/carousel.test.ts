import { describe, expect, it } from "vitest";
import { unzipSync } from "fflate";
import { renderCarouselCards, renderCarouselSetZip, renderCarouselZip, type CarouselRenderers, type CarouselSource } from "./carousel";

/** Stand-in renderers: each "PNG" holds the kind and the text it was drawn from, and the options used. */
function recorders(): CarouselRenderers {
  const blob = (what: unknown) => Promise.resolve(new Blob([JSON.stringify(what)]));
  return {
    quote: (i, o) => blob({ kind: "quote", text: i.quote, note: i.note, layout: o.layout, ratio: o.ratio }),
    concept: (i, o) => blob({ kind: "concept", text: i.term, book: i.book, ratio: o.ratio }),
    method: (i, o) => blob({ kind: "method", text: i.action, ratio: o.ratio }),
    pain: (i, o) => blob({ kind: "pain", text: i.pain, ratio: o.ratio }),
  };
}

async function entries(blob: Blob): Promise<Record<string, { kind: string; text: string; layout?: string; ratio?: string; note?: string; book?: string }>> {
  const files = unzipSync(new Uint8Array(await blob.arrayBuffer()));
  return Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, JSON.parse(new TextDecoder().decode(bytes))]));
}

const concepts = ["c1", "c2", "c3"].map((term) => ({ term, plain: "定义" }));
const quotes = (n: number) => Array.from({ length: n }, (_, i) => ({ text: `q${i + 1}`, chapter: "" }));

describe("renderCarouselZip", () => {
  it.each<[string, CarouselSource, string[]]>([
    [
      "3 concepts, 1 method, 0 pains and 10 quotes",
      { title: "T", book: "B", concepts, methods: [{ action: "m1", steps: [] }], pains: [], quotes: quotes(10) },
      ["01-封面", "02-概念1", "03-概念2", "04-方法1", "05-金句1", "06-金句2", "07-金句3", "08-金句4", "09-尾页"],
    ],
    ["2 quotes only", { title: "T", book: "B", quotes: quotes(2) }, ["01-封面", "02-金句1", "03-金句2", "09-尾页"]],
    ["nothing but the title", { title: "T", book: "B" }, ["01-封面", "09-尾页"]],
    [
      "empty quotes skipped, two of each knowledge kind at most",
      { title: "T", book: "B", concepts, methods: Array(3).fill({ action: "m", steps: [] }), pains: Array(3).fill({ pain: "p" }), quotes: [{ text: " " }, { text: "q" }] },
      ["01-封面", "02-概念1", "03-概念2", "04-方法1", "05-方法2", "06-痛点1", "07-痛点2", "08-金句1", "09-尾页"],
    ],
  ])("names the pages of %s", async (_, source, names) => {
    const { blob, count } = await renderCarouselZip(source, {}, recorders());
    expect(blob.type).toBe("application/zip");
    expect(Object.keys(await entries(blob))).toEqual(names.map((n) => `${n}.png`));
    expect(count).toBe(names.length);
  });

  it("draws everything at 3:4: cover and end as cover cards, quotes classic unless another layout is asked for", async () => {
    const source = { title: "标题", book: "B", concepts, quotes: quotes(1), cta: "" };
    const files = await entries((await renderCarouselZip(source, { ratio: "1:1", layout: "cover" }, recorders())).blob);
    expect(Object.values(files).every((f) => f.ratio === "3:4")).toBe(true);
    expect(files["01-封面.png"]).toMatchObject({ kind: "quote", text: "标题", layout: "cover" });
    expect(files["09-尾页.png"]).toMatchObject({ text: "收藏起来，慢慢读", note: "— 完 —", layout: "cover" });
    expect(files["04-金句1.png"].layout).toBe("classic");
    expect(files["02-概念1.png"].book).toBe("B");
    const magazine = await entries((await renderCarouselZip({ ...source, cta: "下期见" }, { layout: "magazine" }, recorders())).blob);
    expect(magazine["04-金句1.png"].layout).toBe("magazine");
    expect(magazine["09-尾页.png"].text).toBe("下期见");
  });

  it("fails as a whole when a card fails", async () => {
    const r = { ...recorders(), method: () => Promise.reject(new Error("图片导出失败")) };
    await expect(renderCarouselZip({ title: "T", book: "B", methods: [{ action: "m", steps: [] }] }, {}, r)).rejects.toThrow("图片导出失败");
  });
});

describe("renderCarouselCards", () => {
  const labels = (source: CarouselSource, o = {}) => renderCarouselCards(source, o, recorders()).map((c) => c.label);

  it("rotates each list left by the variant, then takes perType of each", async () => {
    const cards = renderCarouselCards({ title: "T", book: "B", concepts }, { variant: 1 }, recorders());
    const texts = await Promise.all(cards.map(async (c) => JSON.parse(await (await c.render()).text()).text));
    expect(texts).toEqual(["c2", "c3", "c1"]);
    expect(cards.map((c) => c.label)).toEqual(["概念1", "概念2", "概念3"]);
    const two = renderCarouselCards({ title: "T", book: "B", concepts }, { variant: 4, perType: 2 }, recorders());
    expect(await Promise.all(two.map(async (c) => JSON.parse(await (await c.render()).text()).text))).toEqual(["c2", "c3"]);
  });

  it("counts labels per kind in the order concept, method, pain, quote; perType at least 1", () => {
    const source = { title: "T", book: "B", quotes: quotes(5), pains: [{ pain: "p" }], concepts };
    expect(labels(source)).toEqual(["概念1", "概念2", "概念3", "痛点1", "金句1", "金句2", "金句3"]);
    expect(labels(source, { perType: 0 })).toEqual(["概念1", "痛点1", "金句1"]);
  });

  it("draws quote cards classic at the given ratio", async () => {
    const [card] = renderCarouselCards({ title: "T", book: "B", quotes: quotes(1) }, { ratio: "1:1", layout: "magazine" }, recorders());
    expect(JSON.parse(await (await card.render()).text())).toMatchObject({ layout: "classic", ratio: "1:1" });
  });
});

describe("renderCarouselSetZip", () => {
  it("numbers from 00-封面, ends with the next number and counts each kind", async () => {
    const source = { title: "T", book: "B", concepts, methods: [{ action: "m", steps: [] }], quotes: quotes(4) };
    const { blob, count, breakdown } = await renderCarouselSetZip(source, { perType: 2 }, recorders());
    expect(Object.keys(await entries(blob))).toEqual(["00-封面.png", "01-概念1.png", "02-概念2.png", "03-方法1.png", "04-金句1.png", "05-金句2.png", "06-尾页.png"]);
    expect(count).toBe(7);
    expect(breakdown).toEqual({ concept: 2, method: 1, pain: 0, quote: 2 });
  });
});
