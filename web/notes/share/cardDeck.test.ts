import { describe, expect, it } from "vitest";
import { unzipSync } from "fflate";
import type { CarouselRenderers } from "./carousel";
import { renderCardDeckZip, type CardDeckSource } from "./cardDeck";

/** Stand-in renderers: each "PNG" holds what it was drawn from and with which options. */
function recorders(): CarouselRenderers {
  const blob = (what: unknown) => Promise.resolve(new Blob([JSON.stringify(what)]));
  return {
    quote: (i, o) => blob({ text: i.quote, note: i.note, plain: i.plain, layout: o.layout, o }),
    concept: (i, o) => blob({ text: i.term, o }),
    method: (i, o) => blob({ text: i.action, o }),
    pain: (i, o) => blob({ text: i.pain, turn: i.turn, o }),
  };
}

async function entries(blob: Blob) {
  const files = unzipSync(new Uint8Array(await blob.arrayBuffer()));
  return Object.entries(files).map(([name, bytes]) => [name, JSON.parse(new TextDecoder().decode(bytes))] as const);
}

const many = (n: number, make: (i: number) => object) => Array.from({ length: n }, (_, i) => make(i + 1));

describe("renderCardDeckZip", () => {
  it.each<[string, CardDeckSource, string[], Record<string, number>]>([
    [
      "four of each kind",
      {
        title: "T",
        book: "B",
        concepts: many(4, (i) => ({ term: `c${i}`, plain: "" })) as never,
        methods: many(4, (i) => ({ action: `m${i}`, steps: [] })) as never,
        pains: many(4, (i) => ({ pain: `p${i}` })) as never,
        quotes: many(4, (i) => ({ text: `q${i}` })) as never,
      },
      ["00-封面", "01-概念1", "02-概念2", "03-概念3", "04-方法1", "05-方法2", "06-方法3", "07-痛点1", "08-痛点2", "09-痛点3", "10-金句1", "11-金句2", "12-金句3", "13-尾页"],
      { concept: 3, method: 3, pain: 3, quote: 3 },
    ],
    [
      "quotes only, blank ones skipped",
      { title: "T", book: "B", concepts: [], methods: [], pains: [], quotes: [{ text: " " }, { text: "q1", note: "心流", plain: "专注" }] },
      ["00-封面", "01-金句1", "02-尾页"],
      { concept: 0, method: 0, pain: 0, quote: 1 },
    ],
    ["nothing", { title: "T", book: "B" }, ["00-封面", "01-尾页"], { concept: 0, method: 0, pain: 0, quote: 0 }],
  ])("names and counts the cards of %s", async (_, source, names, breakdown) => {
    const deck = await renderCardDeckZip(source, { theme: "mint", brand: "小林", font: "sans" }, recorders());
    const files = await entries(deck.blob);
    expect(files.map(([n]) => n)).toEqual(names.map((n) => `${n}.png`));
    expect(deck.count).toBe(names.length);
    expect(deck.breakdown).toEqual(breakdown);
    for (const [, drawn] of files) expect(drawn.o).toMatchObject({ theme: "mint", brand: "小林", font: "sans", ratio: "3:4" });
  });

  it("draws the cover from the title, quotes in the classic layout with their concept, and the default end line", async () => {
    const deck = await renderCardDeckZip({ title: "焦虑是信号", book: "B", quotes: [{ text: "q1", note: "心流", plain: "专注" }] }, {}, recorders());
    const [cover, quote, end] = (await entries(deck.blob)).map(([, d]) => d);
    expect([cover.text, cover.layout]).toEqual(["焦虑是信号", "cover"]);
    expect(quote).toMatchObject({ text: "q1", note: "心流", plain: "专注", layout: "classic" });
    expect([end.text, end.note]).toEqual(["收藏起来，慢慢读", "— 完 —"]);
  });
});
