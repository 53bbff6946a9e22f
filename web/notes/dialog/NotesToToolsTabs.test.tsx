// @vitest-environment jsdom
process.env.TZ = "Asia/Shanghai";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";

vi.mock("../../host/save", async () => {
  const actual = await vi.importActual<typeof import("../../host/save")>("../../host/save");
  return { ...actual, downloadFile: vi.fn(async () => undefined) };
});

import { downloadFile } from "../../host/save";
import { __resetSecrets, getSecret, SECRET_KEYS } from "../../host/secrets";
import { newStore, newWorld } from "../../store/testkit";
import { BOOKS, BOOKMARKS, MARKS } from "../annotations/fixture";
import { setNotionApiBase } from "../notion";
import { startFakeNotion, type FakeNotion } from "../notion/fakeNotion";
import { OBSIDIAN_OPTIONS_KEY } from "../obsidian/options";
import { ExportServicesContext } from "./context";
import { ExportDialog } from "./ExportDialog";
import type { ExportServices } from "./services";

const TOKEN = "secret_dialog_token_0123456789";
const PAGE = "0123456789abcdef0123456789abcdef";
let fake: FakeNotion;

beforeAll(async () => {
  fake = await startFakeNotion({ token: TOKEN, pages: [PAGE], ownerName: "小林" });
});
afterAll(() => fake.close());
afterEach(() => {
  cleanup();
  localStorage.clear();
  __resetSecrets();
  fake.requests.length = 0;
});

async function open(tab: "obsidian" | "notion", bookId?: string) {
  const store = newStore(newWorld());
  await store.initRepository(null);
  store.repo.saveBooks(BOOKS);
  store.repo.saveMarks(MARKS);
  store.repo.setBookmarks(BOOKMARKS);
  const services: ExportServices = { repo: store.repo, persist: async () => undefined, reload: () => undefined, confirm: () => true, loadBlocks: async () => null };
  render(
    <ExportServicesContext.Provider value={services}>
      <ExportDialog bookId={bookId} onClose={() => undefined} initialTab={tab} />
    </ExportServicesContext.Provider>,
  );
  await screen.findByTestId(tab === "obsidian" ? "exp-obsidian" : "exp-notion", {}, { timeout: 15000 });
}

describe("the export dialog's Obsidian tab", () => {
  it("lists the files, flags unknown template names, keeps its options, and downloads every file", async () => {
    await open("obsidian", "p");
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["通用格式", "Obsidian", "Notion", "平台模板"]);
    expect(screen.getByTestId("obs-files").textContent).toContain("将写入的文件（2 个）");
    expect(screen.getByTestId("obs-sample").textContent).toContain("> 第一句");
    fireEvent.change(screen.getByTestId("obs-template"), { target: { value: "{{ quote }} {{foo}} {{bar}} {{foo}}" } });
    expect(screen.getByTestId("obs-unknown").textContent).toBe("未知变量：foo、bar（将原样保留）");
    expect(screen.getByTestId("obs-sample").textContent).toBe("第一句 {{foo}} {{bar}} {{foo}}");
    fireEvent.click(screen.getByLabelText("每条笔记独立文件"));
    expect(screen.getByTestId("obs-files").textContent).toContain("将写入的文件（3 个）");
    expect(JSON.parse(localStorage.getItem(OBSIDIAN_OPTIONS_KEY)!)).toMatchObject({ oneFilePerNote: true, noteTemplate: "{{ quote }} {{foo}} {{bar}} {{foo}}" });
    fireEvent.click(screen.getByTestId("obs-download"));
    expect(screen.getByTestId("obs-msg").textContent).toBe("已生成 3 个文件（逐一下载），请放入你的 vault");
    expect(vi.mocked(downloadFile).mock.calls.map((c) => c[0])).toEqual(["Quillmar-PDF 书.md", "Quillmar-批注-PDF 书-001-第一句.md", "Quillmar-批注-PDF 书-002-#不是标题.md"]);
  });

  it("in a browser: no folder to pick and nothing written into a vault", async () => {
    await open("obsidian");
    expect((screen.getByTestId("obs-folder") as HTMLInputElement).placeholder).toBe("仅桌面端可用");
    fireEvent.click(screen.getByTestId("obs-pick"));
    expect(screen.getByTestId("obs-msg").textContent).toBe("浏览器环境无法选择目录，请在桌面端使用，或改用「下载为文件」");
    fireEvent.change(screen.getByTestId("obs-folder"), { target: { value: "/home/u/vault" } });
    await act(async () => fireEvent.click(screen.getByTestId("obs-write")));
    await waitFor(() => expect(screen.getByTestId("obs-msg").textContent).toBe("写入失败：浏览器环境无法直接写入目录，请在桌面端使用，或改用「下载文件」"));
  });
});

describe("the export dialog's Notion tab", () => {
  it("without a token: the refusal, and no request", async () => {
    await open("notion");
    await act(async () => fireEvent.click(screen.getByTestId("notion-push")));
    await waitFor(() => expect(screen.getByTestId("notion-msg").textContent).toBe("缺少 Notion Integration Token"));
    expect(fake.requests).toEqual([]);
  });

  it("keeps the token in the secret store only, checks it, and pushes with progress to the end", async () => {
    setNotionApiBase(fake.base);
    await open("notion", "p");
    const token = screen.getByTestId("notion-token") as HTMLInputElement;
    expect(token.type).toBe("password");
    fireEvent.change(token, { target: { value: TOKEN } });
    fireEvent.change(screen.getByTestId("notion-parent"), { target: { value: PAGE } });
    expect(getSecret(SECRET_KEYS.notionToken)).toBe(TOKEN);
    expect(localStorage.getItem("qm.export.notion.parent")).toBe(PAGE);
    expect(Object.keys(localStorage).map((k) => localStorage.getItem(k)).join()).not.toContain(TOKEN);
    await act(async () => fireEvent.click(screen.getByTestId("notion-verify")));
    await waitFor(() => expect(screen.getByTestId("notion-check").textContent).toBe("✓ Token 有效（小林）"));
    fireEvent.click(screen.getByText("每本书一页（按章节）"));
    await act(async () => fireEvent.click(screen.getByTestId("notion-push")));
    await waitFor(() => expect(screen.getByTestId("notion-msg").textContent).toBe("✓ 完成：新建 1 个页面"));
    expect(fake.created.at(-1)!.properties).toEqual({ title: { title: [{ type: "text", text: { content: "《PDF 书》批注" } }] } });
  });

  it("a refused page: partial success with the error text", async () => {
    setNotionApiBase(fake.base);
    await open("notion", "p");
    fireEvent.change(screen.getByTestId("notion-token"), { target: { value: TOKEN } });
    fireEvent.change(screen.getByTestId("notion-parent"), { target: { value: PAGE } });
    fake.script({ status: 429, json: { code: "rate_limited", message: "Slow down." } });
    await act(async () => fireEvent.click(screen.getByTestId("notion-push")));
    await waitFor(() => expect(screen.getByTestId("notion-msg").textContent).toBe("部分成功：成功 1，失败 1。第 1 条：rate_limited: Slow down."));
  });
});
