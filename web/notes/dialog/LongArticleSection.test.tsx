// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";

const renderLongArticle = vi.fn();
vi.mock("../share/longArticle", () => ({ renderLongArticle }));

import { newStore, newWorld } from "../../store/testkit";
import type { BookMeta } from "../../store";
import { ExportServicesContext } from "./context";
import { LongArticleSection } from "./LongArticleSection";
import type { ExportServices } from "./services";

const COVER = "data:image/png;base64,iVBORw0KGgo=";
const book = (id: string, cover: string | null): BookMeta => ({ id, title: `书 ${id}`, author: "", format: "epub", size: 1, pageCount: 0, cover, addedAt: 1, lastReadAt: null, sourceRef: id });

afterEach(cleanup);
beforeEach(() => {
  localStorage.clear();
  renderLongArticle.mockReset();
});

async function setup(initial: string, bookId?: string) {
  const store = newStore(newWorld());
  await store.initRepository(null);
  store.repo.saveBooks([book("c", COVER), book("n", null)]);
  const save = vi.fn(async () => undefined);
  const texts: string[] = [];
  function Host() {
    const [text, setText] = useState(initial);
    return (
      <LongArticleSection
        text={text}
        platform="xiaohongshu"
        bookId={bookId}
        bookTitle={bookId ? `书 ${bookId}` : ""}
        save={save}
        setText={(t) => {
          texts.push(t);
          setText(t);
        }}
      />
    );
  }
  render(
    <ExportServicesContext.Provider value={{ repo: store.repo } as unknown as ExportServices}>
      <Host />
    </ExportServicesContext.Provider>,
  );
  return { save, texts };
}

const note = () => document.querySelector('[data-testid="long-article"] .qc-note')!.textContent!;
const markerNote = () => document.querySelectorAll('[data-testid="long-article"] .qc-note')[1].textContent!;
const message = () => screen.getByTestId("long-article-msg").textContent;
const button = () => screen.getByRole("button", { name: "生成长图文 PNG" }) as HTMLButtonElement;

describe("long article section", () => {
  it.each([
    ["> 金句\n—— 某书 · 第一章\n\n## 小标题\n\n正文\n\n![图片]", "当前识别到 4 块（金句 1 · 正文 1 · 小标题 1）；", "（标记 1 / 图 0）", false],
    ["只有正文\n\n第二段", "当前识别到 2 块；", "（正文里还没有图片标记）", false],
    ["", "当前识别到 0 块；", "（正文里还没有图片标记）", true],
  ])("reads %j as the article's blocks", async (text, blocks, markers, disabled) => {
    await setup(text);
    expect(note()).toContain(blocks);
    expect(markerNote()).toMatch(new RegExp(markers.replace(/[()（）/]/g, "\\$&") + "$"));
    expect(button().disabled).toBe(disabled);
  });

  it.each([
    [undefined, "没有选中书籍，无法取封面"],
    ["n", "这本书还没有封面（书架上是排版封面，不是图片）"],
  ])("says why no cover is added for book %s", async (bookId, msg) => {
    const { texts } = await setup("正文", bookId);
    fireEvent.click(screen.getByRole("button", { name: "书封面" }));
    expect(message()).toBe(msg);
    expect(texts).toEqual([]);
    expect(document.querySelectorAll(".la-image")).toHaveLength(0);
  });

  it("adds a marker only when the images outnumber the markers, and keeps the markers when an image goes", async () => {
    const { texts } = await setup("正文\n\n![图片]", "c");
    fireEvent.click(screen.getByRole("button", { name: "书封面" }));
    expect(texts).toEqual([]);
    expect(markerNote()).toMatch(/（标记 1 \/ 图 1）$/);
    fireEvent.click(screen.getByRole("button", { name: "书封面" }));
    expect(texts).toEqual(["正文\n\n![图片]\n\n![图片]"]);
    expect(markerNote()).toMatch(/（标记 2 \/ 图 2）$/);
    expect(screen.getAllByText("《书 c》")).toHaveLength(2);
    fireEvent.click(screen.getAllByRole("button", { name: "删" })[0]);
    expect(message()).toBe("已删除这张图（正文里的标记还在，可重新选图）");
    expect(markerNote()).toMatch(/（标记 2 \/ 图 1）$/);
  });

  it("keeps a picture added while an upload is read, and refuses a file that is not an image", async () => {
    const { texts } = await setup("正文", "c");
    const input = document.querySelector('[data-testid="long-article"] input[type="file"]') as HTMLInputElement;
    fireEvent.change(input, { target: { files: [new File(["x"], "a.txt", { type: "text/plain" })] } });
    await waitFor(() => expect(message()).toBe("请选择图片文件"));
    fireEvent.change(input, { target: { files: [new File([new Uint8Array([137, 80, 78, 71])], "a.png", { type: "image/png" })] } });
    fireEvent.click(screen.getByRole("button", { name: "书封面" }));
    await waitFor(() => expect(document.querySelectorAll(".la-image")).toHaveLength(2));
    expect([...document.querySelectorAll(".la-caption")].map((e) => e.textContent)).toEqual(["《书 c》", "图 2"]);
    expect(texts.at(-1)).toBe("正文\n\n![图片]\n\n![图片]");
    expect(markerNote()).toMatch(/（标记 2 \/ 图 2）$/);
  });

  it("renders with the chosen layout, width and images and reports a cut", async () => {
    renderLongArticle.mockResolvedValue({ blob: new Blob(["png"]), width: 1080, height: 16000, truncated: true, rendered: 3, imageSlots: 1, imagesUsed: 1 });
    localStorage.setItem("qm.card.theme", "night");
    localStorage.setItem("qm.card.brand", " 小林 ");
    localStorage.setItem("qm.card.wm", "1");
    const { save } = await setup("> 金句\n\n正文\n\n![图片]", "c");
    fireEvent.click(screen.getByRole("button", { name: "书封面" }));
    fireEvent.click(screen.getByRole("button", { name: "杂志" }));
    fireEvent.click(screen.getByRole("button", { name: "通用 1080" }));
    fireEvent.click(screen.getByRole("button", { name: "完整" }));
    fireEvent.click(screen.getByRole("button", { name: "16:9" }));
    fireEvent.click(button());
    await waitFor(() => expect(message()).toBe("长图文已生成（16000px、3 块） · 内容超长，已从尾部截断到 3 块"));
    const [blocks, options] = renderLongArticle.mock.calls[0];
    expect(blocks.map((b: { type: string }) => b.type)).toEqual(["quote", "note", "image"]);
    expect(options).toEqual({
      theme: "night",
      brand: "小林",
      qr: undefined,
      watermark: "小林",
      title: "书 c",
      layout: "magazine",
      width: 1080,
      images: [{ url: COVER, caption: "《书 c》", fit: "contain", ratio: "16:9" }],
    });
    expect(save).toHaveBeenCalledWith(expect.any(Blob), expect.stringMatching(/^quillmar-long-xiaohongshu-\d{4}-\d\d-\d\d\.png$/), "image/png");
  });

  it("reports a failed render", async () => {
    renderLongArticle.mockRejectedValue(new Error("当前环境不支持 Canvas"));
    await setup("正文");
    fireEvent.click(button());
    await waitFor(() => expect(message()).toBe("生成长图文失败：当前环境不支持 Canvas"));
    expect(button().disabled).toBe(false);
  });
});
