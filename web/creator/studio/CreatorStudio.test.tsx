// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { CreatorStudio } from "./CreatorStudio";
import { STUDIO_KEYS } from "./messages";
import { analysisWith, book, fakeStudio, topic } from "./testkit";

afterEach(cleanup);

describe("the studio view", () => {
  it("an empty shelf says so and the start does nothing", () => {
    const f = fakeStudio([]);
    render(<CreatorStudio services={f.services} />);
    expect(screen.getByTestId("cs-pick").textContent).toContain("书架还没有书，先去导入一本");
    fireEvent.click(screen.getByTestId("cs-start"));
    expect(f.created).toHaveLength(0);
  });

  it("a stored task makes the start resume it", () => {
    const f = fakeStudio([book("b1")]);
    f.storage.setItem(STUDIO_KEYS.task("b1"), "task_9");
    render(<CreatorStudio services={f.services} hideTabs />);
    expect(screen.getByTestId("cs-start").textContent).toBe("继续拆解");
    expect(screen.getByTestId("creator-studio").className).toBe("cs-root cs-ws");
  });

  it("a cached book opens on its pool; a tag edit is split, branded, and cancelled by Escape", async () => {
    const f = fakeStudio([book("b1")]);
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now }));
    f.storage.setItem(STUDIO_KEYS.copies("b1"), JSON.stringify({ copiesByPlatform: { weibo: [{ title: "", body: "正文", tags: ["读书"], quotes: [] }] }, edits: {}, copyTopics: {}, copyTopicIds: {}, at: 1 }));
    render(<CreatorStudio services={f.services} />);
    expect(screen.getByTestId("cs-start").textContent).toBe("重新拆解");
    expect(screen.getByTestId("cs-pool").textContent).toContain("已选 1 / 1");
    fireEvent.click(screen.getByText("改标签"));
    const input = screen.getByPlaceholderText("标签，空格分隔") as HTMLInputElement;
    fireEvent.change(input, { target: { value: "#书摘，阅读 #读书" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(Array.from(document.querySelectorAll(".cs-tagchip")).map((e) => e.textContent)).toEqual(["#书摘", "#阅读", "#读书", "#QUILLMAR读书笔记"]);
    fireEvent.click(screen.getByText("改标签"));
    const again = screen.getByPlaceholderText("标签，空格分隔");
    fireEvent.change(again, { target: { value: "别的" } });
    fireEvent.keyDown(again, { key: "Escape" });
    await act(async () => undefined);
    expect(document.querySelectorAll(".cs-tagchip")).toHaveLength(4);
    expect(screen.getByText("已修改")).toBeTruthy();
  });

  it("「继续编辑」 in the library brings the article back onto the sheet of the studio view", async () => {
    localStorage.setItem(
      "qm.creator.articles",
      JSON.stringify([{ id: "b1:wechat:0", bookId: "b1", bookTitle: "书b1", platform: "wechat", platformName: "公众号", title: "存过的文章", body: "存过的正文", tags: ["读书"], hasImages: false, createdAt: 1, updatedAt: 2 }]),
    );
    const f = fakeStudio([book("b1")]);
    render(<CreatorStudio services={f.services} />);
    fireEvent.click(screen.getByRole("tab", { name: /资料库/ }));
    fireEvent.click(await screen.findByRole("button", { name: "继续编辑" }));
    expect(screen.getByTestId("cs-editor").textContent).toContain("公众号文案");
    expect(screen.getByTestId("cs-progress").textContent).toBe("已从资料库载入《书b1》的「存过的文章」，可继续编辑后重新导出或配图");
    localStorage.clear();
  });

  it.each([
    ["scanned", 120, "扫描版 PDF", "这本书共 120 页，每页都是图片，模型读不到文字。可以先用「识别文字」生成一份带文字层的副本 （不改动原文件，识别完存在本机），之后拆解、问书、搜索都能用。按每页约 1 分钟估算，2.5 小时，建议挂机。", "识别文字（OCR）"],
    ["partial", 0, "识别不完整", "上次的文字识别中途停了，只识别出前面几页（这点文字拆不出章节）。重新识别一次即可，会覆盖上次的产物。", "重新识别文字"],
    ["missing", 0, "读不到正文", "原文件可能被移动到别处或删除了。请在书架里重新导入这本书，再回来拆解。", null],
  ])("a %s book shows its notice instead of the error", async (reason, pages, tag, body, action) => {
    const f = fakeStudio([book("b1")], { loadBookText: async () => ({ full: null, reason: reason as never, pages }) });
    render(<CreatorStudio services={f.services} />);
    await act(async () => fireEvent.click(screen.getByTestId("cs-start")));
    const panel = screen.getByTestId("cs-textissue");
    expect(panel.querySelector(".cs-tag")!.textContent).toBe(tag);
    expect(panel.querySelector("p")!.textContent).toBe(body);
    expect(screen.queryByTestId("cs-error")).toBeNull();
    if (action) expect(screen.getByRole("button", { name: action })).toBeTruthy();
  });

  it("「换标题」 offers the model's six titles; one clicked becomes the title and the panel closes on the next copy", async () => {
    const f = fakeStudio([book("b1")]);
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now }));
    const copy = { title: "原标题", body: "正文", tags: [], quotes: [] };
    f.storage.setItem(STUDIO_KEYS.copies("b1"), JSON.stringify({ copiesByPlatform: { xiaohongshu: [copy, { ...copy, title: "第二条" }] }, edits: {}, copyTopics: {}, copyTopicIds: {}, at: 1 }));
    f.chat.mockResolvedValueOnce('```json\n["新标题一","新标题二","新标题三","新标题四","新标题五","新标题六"]\n```');
    render(<CreatorStudio services={f.services} />);
    fireEvent.click(screen.getByText("换标题"));
    await act(async () => fireEvent.click(screen.getByText("生成 6 个标题")));
    expect(f.chat.mock.calls[0][1]).toContain("为下面这条读书笔记写 6 个标题，每个不超过 20 字。");
    fireEvent.click(screen.getByText("新标题二"));
    expect(screen.getByRole("button", { name: "新标题二" }).className).toContain("on");
    expect(document.querySelector(".cs-title")!.textContent).toBe("新标题二");
    expect(screen.getByText("标题 4/20")).toBeTruthy();
    expect(screen.getByText("再来 6 个")).toBeTruthy();
    fireEvent.click(screen.getByLabelText("下一条"));
    expect(screen.queryByText("再来 6 个")).toBeNull();
  });

  it("a word without replacement is left for 「AI 改写」, whose body 「还原 AI 原文」 takes back", async () => {
    const f = fakeStudio([book("b1")]);
    f.cache.set("b1", analysisWith("b1", [topic("t1", "金句共鸣")], { at: f.clock.now }));
    f.storage.setItem(STUDIO_KEYS.copies("b1"), JSON.stringify({ copiesByPlatform: { douban: [{ title: "", body: "这本书讲最优的道理", tags: ["读书"], quotes: [] }] }, edits: {}, copyTopics: {}, copyTopicIds: {}, at: 1 }));
    f.chat.mockResolvedValueOnce("这本书讲更好的道理");
    render(<CreatorStudio services={f.services} />);
    fireEvent.click(screen.getByRole("button", { name: "合规导出" }));
    const menu = screen.getByTestId("cs-export-menu");
    expect(menu.querySelector(".cs-menu-status")!.textContent).toBe("合规 B1 处需手改");
    expect(Array.from(menu.querySelectorAll("[role=menuitem]")).map((b) => b.textContent)).toEqual(["复制全文", "纯文本 .txt", "存到资料库", "AI 改写 1 处", "看对照"]);
    await act(async () => fireEvent.click(screen.getByText("AI 改写 1 处")));
    expect(f.chat.mock.calls[0][1]).toBe("需要处理的敏感表述：最优\n\n标题：\n\n正文：\n这本书讲最优的道理");
    expect(screen.getByTestId("cs-progress").textContent).toBe("已用 AI 改写 1 类敏感表述；不满意可点「还原 AI 原文」");
    expect(document.querySelector(".cs-body")!.textContent).toBe("这本书讲更好的道理");
    fireEvent.click(screen.getByText("还原 AI 原文"));
    expect(document.querySelector(".cs-body")!.textContent).toBe("这本书讲最优的道理");
  });
});
