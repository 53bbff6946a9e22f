// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { getActiveStyleId, listStyleProfiles } from "../style";
import { CREATOR_PROFILE_DEFAULTS, loadCreatorProfile, saveCreatorProfile } from "./creatorProfile";
import { CreatorProfileDrawer } from "./CreatorProfileDrawer";
import { presetById } from "./presets";
import { StylePage } from "./StylePage";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const money = presetById("money")!;
const card = (head: string) => within(screen.getByTestId("style-presets")).getByText(head).closest("button")!;
const editor = () => screen.queryByRole("dialog", { name: "风格明细" });
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

describe("style page", () => {
  it("shows the five presets with head, tail and the summary of positioning, audience and tone", () => {
    render(<StylePage />);
    expect(screen.getByTestId("style-page")).toBeTruthy();
    expect(screen.getByText("选择我的风格")).toBeTruthy();
    expect(within(screen.getByTestId("style-presets")).getAllByRole("button")).toHaveLength(5);
    expect(within(card("搞钱搞事业")).getByText("职场狠人")).toBeTruthy();
    expect(card("搞钱搞事业").querySelector(".sty-card-sum")!.textContent).toBe(`${money.positioning}\u3000${money.audience}\u3000${money.tone}`);
    expect(within(card("搞钱搞事业")).getByText("搞钱")).toBeTruthy();
  });

  it("applies a preset: the style is saved and active, the creator profile takes it, the card is marked", () => {
    saveCreatorProfile({ ...CREATOR_PROFILE_DEFAULTS, signature: "—— 书友" });
    render(<StylePage />);
    fireEvent.click(card("搞钱搞事业"));
    expect(editor()).toBeTruthy();
    expect(field("内容定位").value).toBe(money.positioning);
    expect(field("避免用词").value).toBe(money.avoid);
    expect((screen.getByText("删除") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field("语气"), { target: { value: " 更狠一点 " } });
    fireEvent.click(screen.getByText("应用这个风格"));
    expect(editor()).toBeNull();
    const [style] = listStyleProfiles();
    expect(style).toMatchObject({ name: money.name, niche: money.positioning, tone: "更狠一点" });
    expect(getActiveStyleId()).toBe(style.id);
    expect(loadCreatorProfile()).toEqual({
      enabled: true,
      preset: "money",
      positioning: money.positioning,
      audience: money.audience,
      tone: "更狠一点",
      emojis: money.emojis,
      catchphrases: money.catchphrases,
      avoid: money.avoid,
      signature: "—— 书友",
    });
    expect(card("搞钱搞事业").getAttribute("aria-pressed")).toBe("true");
    expect(card("深夜书房").getAttribute("aria-pressed")).toBe("false");
  });

  it("reopens the saved style of a preset's name, with the preset's fields, and deletes it", () => {
    render(<StylePage />);
    fireEvent.click(card("搞钱搞事业"));
    fireEvent.click(screen.getByText("应用这个风格"));
    const id = listStyleProfiles()[0].id;
    fireEvent.click(card("搞钱搞事业"));
    expect(field("语气").value).toBe(money.tone);
    fireEvent.click(screen.getByText("删除"));
    expect(listStyleProfiles()).toEqual([]);
    expect(getActiveStyleId()).toBe("");
    expect(card("搞钱搞事业").getAttribute("aria-pressed")).toBe("false");
    expect(id).toMatch(/^st_/);
  });

  it("opens a new style named 我的风格; 仅保存 stores it without making it active; the mask closes without saving", () => {
    render(<StylePage />);
    fireEvent.click(screen.getByText("＋ 新建风格"));
    expect(within(editor()!).getByText("我的风格")).toBeTruthy();
    expect(within(editor()!).getByText("我的")).toBeTruthy();
    expect(field("目标读者").placeholder).toBe("如：25-35 岁一线城市打工人");
    fireEvent.pointerDown(document.querySelector(".sty-mask")!);
    expect(editor()).toBeNull();
    expect(listStyleProfiles()).toEqual([]);
    fireEvent.click(screen.getByText("＋ 新建风格"));
    fireEvent.change(field("常用 emoji"), { target: { value: "📚" } });
    fireEvent.click(screen.getByText("仅保存"));
    expect(listStyleProfiles()).toMatchObject([{ name: "我的风格", emojis: "📚" }]);
    expect(getActiveStyleId()).toBe("");
    expect(loadCreatorProfile()).toEqual(CREATOR_PROFILE_DEFAULTS);
  });
});

describe("creator profile drawer", () => {
  it("renders nothing while closed and into the document body while open", () => {
    const { rerender, container } = render(<CreatorProfileDrawer open={false} onClose={() => undefined} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(<CreatorProfileDrawer open onClose={() => undefined} />);
    const dialog = screen.getByRole("dialog", { name: "风格设置" });
    expect(container.contains(dialog)).toBe(false);
    expect(screen.getByText("改完自动保存，关闭后立即生效")).toBeTruthy();
  });

  it("switches the persona on and off, stored at once", () => {
    render(<CreatorProfileDrawer open onClose={() => undefined} />);
    const sw = screen.getByRole("switch");
    expect([sw.title, sw.textContent]).toEqual(["已关闭：生成通用文案", "未启用"]);
    fireEvent.click(sw);
    expect([sw.title, sw.textContent]).toEqual(["已启用：生成文案会贴合你的人设", "注入中"]);
    expect(loadCreatorProfile().enabled).toBe(true);
  });

  it("applies a preset over the profile keeping the signature; a later edit keeps the preset marked", () => {
    render(<CreatorProfileDrawer open onClose={() => undefined} />);
    fireEvent.change(field("结尾署名"), { target: { value: "—— 你的读书搭子" } });
    fireEvent.click(screen.getByText(money.name).closest("button")!);
    expect(loadCreatorProfile()).toMatchObject({ enabled: true, preset: "money", tone: money.tone, signature: "—— 你的读书搭子" });
    fireEvent.change(field("口头禅"), { target: { value: "划重点" } });
    expect(loadCreatorProfile()).toMatchObject({ preset: "money", catchphrases: "划重点" });
    expect(screen.getByText(money.name).closest("button")!.getAttribute("aria-pressed")).toBe("true");
  });

  it("reloads the profile on opening, and closes by Escape, the backdrop and 完成", () => {
    let closed = 0;
    const { rerender } = render(<CreatorProfileDrawer open={false} onClose={() => closed++} />);
    saveCreatorProfile({ ...CREATOR_PROFILE_DEFAULTS, positioning: "职场妈妈治愈书单" });
    rerender(<CreatorProfileDrawer open onClose={() => closed++} />);
    expect(field("定位 / 赛道").value).toBe("职场妈妈治愈书单");
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.pointerDown(document.querySelector(".cpd-backdrop")!);
    fireEvent.pointerDown(screen.getByRole("dialog"));
    fireEvent.click(screen.getByText("完成"));
    expect(closed).toBe(3);
  });
});
