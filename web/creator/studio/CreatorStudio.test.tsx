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
});
