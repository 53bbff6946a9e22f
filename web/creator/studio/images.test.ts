import { describe, expect, it, vi } from "vitest";
import { StudioController } from "./controller";
import { drawDigest, ImageStore, makeArgumentImages } from "./images";
import type { StudioServices } from "./services";
import { shownCopy } from "./state";
import { analysisWith, book, fakeStudio, topic } from "./testkit";

function setup(render: Partial<StudioServices["render"]>) {
  const f = fakeStudio([book("b1", "原则")]);
  f.services.render = {
    digestCard: vi.fn(async (i: { note?: string }) => new Blob([i.note ?? ""], { type: "image/png" })),
    pickEmphasis: () => "",
    pickNoteSentence: () => "本地解读",
    writeDigestNote: vi.fn(async () => "模型解读"),
    insightCards: vi.fn(async (a: { paragraphs: unknown[] }) => a.paragraphs.map(() => new Blob(["x"], { type: "image/png" }))),
    ...render,
  } as unknown as StudioServices["render"];
  f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now }));
  const c = new StudioController(f.services);
  c.mount("b1");
  c.set({ copies: { xiaohongshu: [{ title: "标题", body: "正文", tags: [], quotes: [] }] } });
  let n = 0;
  const store = new ImageStore(() => `blob:${++n}`, () => undefined);
  return { f, c, store, shown: () => shownCopy(c.get(), (t) => t)! };
}

describe("the digest card", () => {
  it("is drawn with the local note, then the model's, which later redraws reuse without a call", async () => {
    const { f, c, store, shown } = setup({});
    await drawDigest(c, store, shown(), "一句足够长的话题金句在这里");
    expect(await store.get().preview!.blob.text()).toBe("模型解读");
    expect(c.get().note).toBe("解读已按金句生成（AI 精修）");
    await drawDigest(c, store, shown(), "一句足够长的话题金句在这里");
    expect(f.services.render.writeDigestNote).toHaveBeenCalledTimes(1);
    expect(f.services.render.digestCard).toHaveBeenCalledTimes(4);
  });

  it("a failed model note is remembered as empty: the local card stays and the model is not asked again", async () => {
    const writeDigestNote = vi.fn(async () => Promise.reject(new Error("解读未通过校验")));
    const { c, store, shown } = setup({ writeDigestNote });
    await drawDigest(c, store, shown(), "一句足够长的话题金句在这里");
    await drawDigest(c, store, shown(), "一句足够长的话题金句在这里");
    expect(await store.get().preview!.blob.text()).toBe("本地解读");
    expect(writeDigestNote).toHaveBeenCalledTimes(1);
  });

  it("an older request's card never replaces a newer one", async () => {
    let release!: () => void;
    const slow = new Promise<void>((ok) => (release = ok));
    const digestCard = vi.fn(async (i: { quote: string; note?: string }) => {
      if (i.quote.startsWith("旧")) await slow;
      return new Blob([i.quote], { type: "image/png" });
    });
    const { c, store, shown } = setup({ digestCard, writeDigestNote: async () => "" });
    const older = drawDigest(c, store, shown(), "旧的一句足够长的金句");
    await drawDigest(c, store, shown(), "新的一句足够长的金句");
    release();
    await older;
    expect(await store.get().preview!.blob.text()).toBe("新的一句足够长的金句");
  });
});

describe("argument images", () => {
  it("without cards or material the copy gets the error and no images", async () => {
    const { c, store, shown } = setup({});
    c.set({ analysis: null });
    await makeArgumentImages(c, store, shown());
    expect(c.get().error).toBe("这条文案没有配图文字，且本书暂无拆解素材；请重新生成文案");
    expect(store.get().images).toEqual([]);
  });

  it("a copy's own cards become at most three images, replacing the earlier ones", async () => {
    const { c, store, shown } = setup({});
    const cards = [1, 2, 3].map((i) => ({ headline: `标题${i}`, quote: `金句${i}`, note: `解读${i}` }));
    c.set({ copies: { xiaohongshu: [{ title: "标题", body: "正文", tags: [], quotes: [], cards }] } });
    await makeArgumentImages(c, store, shown());
    await makeArgumentImages(c, store, shown());
    expect(store.get().images.map((i) => i.url)).toEqual(["blob:4", "blob:5", "blob:6"]);
    expect(store.get().images[0].name).toBe("quillmar-社论论据1-2026-12-14.png");
    expect(c.get().note).toBe("已生成 3 张社论配图（取自本条文案）");
    expect(c.get().flags.art).toBe(true);
  });
});
