// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";

const saved = vi.hoisted(() => [] as { name: string; blob: Blob }[]);
vi.mock("../../host/save", () => ({ downloadBlob: (name: string, blob: Blob) => saved.push({ name, blob }) }));

import { logEvent, setTelemetryEnabled } from "../../host/errorlog";
import { addFeedback, listFeedback, setAppVersion } from "./feedback";
import { FeedbackDialog } from "./FeedbackDialog";

const onClose = vi.fn();
const open = () => render(<FeedbackDialog onClose={onClose} />);
const msg = () => screen.queryByTestId("fb-msg")?.textContent ?? null;
const type = (placeholder: string, value: string) => fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const tab = (name: string) => fireEvent.click(screen.getByRole("tab", { name }));
const blobText = (blob: Blob) =>
  new Promise<string>((resolve) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.readAsText(blob);
  });

beforeEach(() => {
  localStorage.clear();
  saved.length = 0;
  setAppVersion("0.2.64");
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.unstubAllGlobals();
});

describe("the feedback dialog's frame", () => {
  it("closes on the mask, the × and Escape, not on a click inside", () => {
    open();
    fireEvent.click(screen.getByRole("dialog", { name: "反馈与诊断" }));
    fireEvent.click(screen.getByText("反馈与诊断"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector(".fb-mask")!);
    click("×");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("opens on 问题反馈 and keeps its last message on whichever tab is shown", () => {
    open();
    expect(screen.getByRole("tab", { name: "问题反馈" }).getAttribute("aria-selected")).toBe("true");
    click("保存反馈");
    tab("需求投票");
    expect(msg()).toBe("请至少填写标题或描述");
    tab("隐私与更新");
    expect(msg()).toBe("请至少填写标题或描述");
  });
});

describe("the problem-report tab", () => {
  it("refuses a report with only a contact, and stores nothing", () => {
    open();
    type("邮箱 / 微信", "me@example.com");
    type("一句话描述", "   ");
    click("保存反馈");
    expect(msg()).toBe("请至少填写标题或描述");
    expect(listFeedback()).toEqual([]);
    expect(screen.queryByTestId("fb-preview")).toBeNull();
  });

  it("previews, saves scrubbed, clears the inputs but not the kind, and lists the record", () => {
    open();
    click("建议");
    type("一句话描述", "竖排阅读");
    type("发生了什么？期望是什么？", "日文书需要竖排，如 C:\\Books\\a.epub");
    type("邮箱 / 微信", "me@example.com");
    const preview = screen.getByTestId("fb-preview").textContent!;
    expect(screen.getByText("问题报告预览（自动附带版本 / 系统 / 脱敏日志）")).toBeTruthy();
    expect(preview).toContain("类型：feature\n应用版本：0.2.64\n");
    expect(preview).toContain("日文书需要竖排，如 <path:a.epub>");
    expect(preview.endsWith("联系方式：<email>")).toBe(true);

    click("保存反馈");
    expect(msg()).toBe("已保存到本机（本环境未接入反馈服务，可点「导出反馈」自行发送）");
    expect(listFeedback()).toMatchObject([{ kind: "feature", title: "竖排阅读", detail: "日文书需要竖排，如 <path:a.epub>", contact: "<email>", appVersion: "0.2.64" }]);
    for (const p of ["一句话描述", "发生了什么？期望是什么？", "邮箱 / 微信"]) expect((screen.getByPlaceholderText(p) as HTMLInputElement).value).toBe("");
    expect(screen.getByRole("button", { name: "建议" }).getAttribute("aria-pressed")).toBe("true");
    const history = screen.getByTestId("fb-history");
    expect(within(history).getByText("本机反馈记录（1）")).toBeTruthy();
    expect(within(history).getByText("竖排阅读")).toBeTruthy();
  });

  it("lists the five newest records, newest first, a title or the start of the description, and deletes one", () => {
    for (let i = 1; i <= 7; i++) addFeedback({ kind: "bug", title: i === 7 ? "" : `第${i}条`, detail: i === 7 ? "没".repeat(40) : "" });
    open();
    const history = screen.getByTestId("fb-history");
    expect(within(history).getByText("本机反馈记录（7）")).toBeTruthy();
    const titles = () => [...history.querySelectorAll(".fb-record-title")].map((e) => e.textContent);
    expect(titles()).toEqual(["没".repeat(30), "第6条", "第5条", "第4条", "第3条"]);
    fireEvent.click(within(history.querySelectorAll("li")[1] as HTMLElement).getByRole("button", { name: "删除" }));
    expect(titles()).toEqual(["没".repeat(30), "第5条", "第4条", "第3条", "第2条"]);
    expect(listFeedback()).toHaveLength(6);
  });

  it.each([
    ["导出这条", "quillmar-feedback.txt", "（空）"],
    ["导出全部反馈", "quillmar-feedback-all.txt", "（暂无反馈记录）"],
  ])("%s downloads %s as plain text", async (button, name, text) => {
    open();
    click(button);
    expect(saved.map((s) => [s.name, s.blob.type])).toEqual([[name, "text/plain;charset=utf-8"]]);
    expect(await blobText(saved[0].blob)).toBe(text);
  });

  it("exports the preview of the current inputs", async () => {
    open();
    type("一句话描述", "卡顿");
    click("导出这条");
    expect(await blobText(saved[0].blob)).toBe(screen.getByTestId("fb-preview").textContent);
  });
});

describe("the vote tab", () => {
  const rows = () => screen.getAllByTestId("fb-proposal").map((li) => [li.querySelector(".fb-votes strong")!.textContent, li.querySelector(".fb-proposal-text strong")!.textContent, within(li).getByRole("button").textContent]);

  it("lists the proposals by votes and toggles the user's vote", () => {
    open();
    tab("需求投票");
    expect(screen.getByText("下面是呼声最高的功能需求。点「投票」支持它，可再次点击取消。")).toBeTruthy();
    expect(rows().map((r) => r[0])).toEqual(["210", "128", "96", "74", "41"]);
    const vote = (title: string) => fireEvent.click(within(screen.getByText(title).closest("li")!).getByRole("button"));
    vote("划线支持导出为 Anki 卡片");
    vote("划线支持导出为 Anki 卡片");
    vote("仿真翻页动画与卷页阴影");
    expect(rows()).toContainEqual(["96", "划线支持导出为 Anki 卡片", "投票"]);
    expect(rows()).toContainEqual(["75", "仿真翻页动画与卷页阴影", "已投"]);
    expect(screen.getByRole("button", { name: "已投" }).className).toContain("primary");
  });

  it("re-sorts after a vote", () => {
    localStorage.setItem("qm.feedback.proposals", JSON.stringify([
      { id: "a", title: "甲", detail: "", votes: 3, votedByMe: false, createdAt: 1 },
      { id: "b", title: "乙", detail: "", votes: 3, votedByMe: false, createdAt: 2 },
    ]));
    open();
    tab("需求投票");
    expect(rows().map((r) => r[1])).toEqual(["甲", "乙"]);
    fireEvent.click(within(screen.getByText("乙").closest("li")!).getByRole("button"));
    expect(rows().map((r) => r[1])).toEqual(["乙", "甲"]);
  });
});

describe("the privacy tab", () => {
  const note = () => screen.getByTestId("fb-log-note").textContent;
  const HEAD = "上报内容已脱敏：不含任何书籍内容、书名与个人敏感信息。关闭后不再记录。日志仅存在本机，";

  it("binds the switch to the error log and shows its size", () => {
    logEvent({ kind: "crash", message: "a" });
    logEvent({ kind: "crash", message: "b" });
    open();
    tab("隐私与更新");
    const box = screen.getByRole("checkbox", { name: "匿名错误上报（崩溃 / 导入失败 / 渲染异常 / 同步错误）" }) as HTMLInputElement;
    expect(box.checked).toBe(true);
    expect(note()).toBe(HEAD + " 当前 2 条（溢出已丢弃 0 条），配置了更新/上报服务才会发送。");
    fireEvent.click(box);
    expect(localStorage.getItem("qm.telemetry.enabled")).toBe("0");
    expect(note()).toBe(HEAD + " 当前已关闭，");
  });

  it("clears the log", () => {
    logEvent({ kind: "crash", message: "a" });
    open();
    tab("隐私与更新");
    click("清空日志");
    expect(msg()).toBe("日志已清空");
    expect(note()).toContain(" 当前 0 条");
  });

  it("resends the log and reports the counts", async () => {
    localStorage.setItem("qm.telemetry.endpoint", "http://127.0.0.1:9/report");
    logEvent({ kind: "crash", message: "a" });
    logEvent({ kind: "crash", message: "b" });
    const fetch = vi.fn().mockResolvedValueOnce(new Response("")).mockRejectedValueOnce(new Error("offline"));
    vi.stubGlobal("fetch", fetch);
    open();
    tab("隐私与更新");
    await act(async () => click("重试上报"));
    expect(msg()).toBe("上报完成：成功 1，失败 1");
  });

  it("exports the diagnostics record as a JSON file", async () => {
    setTelemetryEnabled(false);
    open();
    tab("隐私与更新");
    click("导出诊断包");
    expect(saved[0].name).toBe("quillmar-diagnostics.json");
    expect(JSON.parse(await blobText(saved[0].blob))).toMatchObject({ appVersion: "0.2.64", enabled: false, reports: [] });
  });
});

describe("the update-source block", () => {
  const manifest = { version: "v0.3.0", url: "https://dl.example.cn/q.zip", deltaUrl: "https://dl.example.cn/q.delta", notes: ["修复翻页", "更快"], critical: true };

  it("starts empty, saves the address and checks it on its own", async () => {
    localStorage.setItem("qm.update.manifest", "https://old.example.cn/latest.json");
    const fetch = vi.fn(async () => new Response(JSON.stringify(manifest)));
    vi.stubGlobal("fetch", fetch);
    open();
    tab("隐私与更新");
    const block = screen.getByTestId("fb-update");
    const input = within(block).getByPlaceholderText("https://…/latest.json") as HTMLInputElement;
    expect(input.value).toBe("");
    fireEvent.change(input, { target: { value: "  https://u.example.cn/latest.json " } });
    fireEvent.click(within(block).getByRole("button", { name: "保存" }));
    expect(msg()).toBe("更新源已保存");
    expect(localStorage.getItem("qm.update.manifest")).toBe("https://u.example.cn/latest.json");
    await act(async () => fireEvent.click(within(block).getByRole("button", { name: "立即检查" })));
    expect(fetch).toHaveBeenCalledWith("https://u.example.cn/latest.json", expect.objectContaining({ cache: "no-store" }));
    const found = screen.getByTestId("upd-available");
    expect(found.textContent).toContain("发现新版本 v0.3.0");
    expect(found.textContent).toContain("重要安全更新，建议尽快升级");
    expect([...found.querySelectorAll("li")].map((li) => li.textContent)).toEqual(["修复翻页", "更快"]);
    const link = within(found).getByRole("link");
    expect([link.textContent, link.getAttribute("href")]).toEqual(["下载（增量）", manifest.url]);
  });

  it.each([
    ["no address", null, "未配置更新源。"],
    ["the running version", JSON.stringify({ version: "0.2.64", url: "x" }), "已是最新版本。"],
    ["a broken manifest", "{}", "检查失败：更新源格式无法解析（不影响使用）"],
  ])("shows %s", async (_what, body, text) => {
    if (body !== null) localStorage.setItem("qm.update.manifest", "https://u.example.cn/latest.json");
    vi.stubGlobal("fetch", vi.fn(async () => new Response(body ?? "")));
    open();
    tab("隐私与更新");
    await act(async () => click("立即检查"));
    expect(screen.getByText(text)).toBeTruthy();
  });
});
