// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { logEvent, setTelemetryEnabled } from "../../host/errorlog";
import {
  addFeedback,
  buildIssueTemplate,
  exportDiagnostics,
  exportFeedback,
  getAppVersion,
  listFeedback,
  removeFeedback,
  setAppVersion,
  systemName,
} from "./feedback";
import { defaultProposals, listProposals, PROPOSALS_KEY, sortProposals, voteProposal, type Proposal } from "./proposals";

const UA = {
  windows: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120 Safari/537.36",
  iphone: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148",
  ipad: "Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15",
  mac: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 Safari/605.1.15",
  android: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120 Mobile",
  linux: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120",
  lower: "something windows-ish",
  other: "curl/8.0",
};

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("system name", () => {
  it.each([
    [UA.windows, "Windows"],
    [UA.iphone, "iOS"],
    [UA.ipad, "iOS"],
    [UA.mac, "macOS"],
    [UA.android, "Android"],
    [UA.linux, "Linux"],
    [UA.lower, "Windows"],
    [UA.other, "unknown"],
    ["", "unknown"],
  ])("%s -> %s", (ua, name) => {
    expect(systemName(ua)).toBe(name);
  });

  it("is taken from the browser's agent for a record", () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(UA.iphone);
    expect(addFeedback({ kind: "bug", title: "t", detail: "" }).os).toBe("iOS");
  });
});

describe("application version", () => {
  it("is 0.0.0 until set, then the stored text", () => {
    expect(getAppVersion()).toBe("0.0.0");
    setAppVersion("0.2.64");
    expect(localStorage.getItem("qm.app.version")).toBe("0.2.64");
    expect(getAppVersion()).toBe("0.2.64");
  });
});

describe("feedback records", () => {
  it("get ids of 'f', the time and a counter in base 36, distinct within one millisecond", () => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_000);
    const a = addFeedback({ kind: "bug", title: "a", detail: "" });
    const b = addFeedback({ kind: "bug", title: "b", detail: "" });
    const stem = "f" + (1_700_000_000_000).toString(36);
    expect(a.id.startsWith(stem) && b.id.startsWith(stem)).toBe(true);
    expect(a.id).not.toBe(b.id);
    expect(parseInt(b.id.slice(stem.length), 36)).toBe(parseInt(a.id.slice(stem.length), 36) + 1);
    expect(a.at).toBe(1_700_000_000_000);
  });

  it.each([
    ["title", 121, 120],
    ["detail", 5000, 4000],
    ["contact", 200, 120],
  ] as const)("cut the %s of %i characters to %i", (field, given, kept) => {
    const r = addFeedback({ kind: "other", title: "", detail: "", [field]: "字".repeat(given) });
    expect(r[field]).toBe("字".repeat(kept));
    expect(listFeedback()[0][field]).toHaveLength(kept);
  });

  it.each([
    ["a Windows path", "打开失败：C:\\Users\\王\\Documents\\私人.pdf", "打开失败：<path:私人.pdf>"],
    ["an e-mail address", "请联系 li.lei@example.com 谢谢", "请联系 <email> 谢谢"],
    ["a token", "key " + "a1B2c3D4e5".repeat(4), "key <token>"],
  ])("are kept with %s scrubbed", (_what, text, kept) => {
    const r = addFeedback({ kind: "bug", title: text, detail: text, contact: text });
    expect([r.title, r.detail, r.contact]).toEqual([kept, kept, kept]);
    expect(JSON.stringify(listFeedback())).not.toContain("example.com");
  });

  it("cut after scrubbing: a path near the end counts in its scrubbed form", () => {
    const detail = "文".repeat(3990) + " C:\\Users\\me\\very\\long\\folder\\name\\a.pdf";
    expect(addFeedback({ kind: "bug", title: "", detail }).detail).toBe("文".repeat(3990) + " <path:a.p");
  });

  it("carry the given or the stored version, the status 'submitted', and a contact only when given", () => {
    setAppVersion("0.2.64");
    const stored = addFeedback({ kind: "praise", title: "好", detail: "" });
    const given = addFeedback({ kind: "praise", title: "好", detail: "", appVersion: "9.9.9", contact: "me" });
    expect([stored.appVersion, given.appVersion]).toEqual(["0.2.64", "9.9.9"]);
    expect([stored.status, given.status]).toEqual(["submitted", "submitted"]);
    expect("contact" in stored).toBe(false);
    expect(given.contact).toBe("me");
  });

  it("list oldest first and remove by id", () => {
    const a = addFeedback({ kind: "bug", title: "一", detail: "" });
    const b = addFeedback({ kind: "bug", title: "二", detail: "" });
    expect(listFeedback().map((r) => r.title)).toEqual(["一", "二"]);
    removeFeedback(a.id);
    expect(listFeedback().map((r) => r.id)).toEqual([b.id]);
  });

  it.each([["not json {"], ['{"a":1}'], ["null"]])("read %s as no records", (stored) => {
    localStorage.setItem("qm.feedback.list", stored);
    expect(listFeedback()).toEqual([]);
    addFeedback({ kind: "bug", title: "t", detail: "" });
    expect(listFeedback()).toHaveLength(1);
  });

  it("survive a refused write: the record is still returned", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(addFeedback({ kind: "bug", title: "t", detail: "" }).title).toBe("t");
  });
});

describe("feedback export", () => {
  it("says so when there is nothing", () => {
    expect(exportFeedback()).toBe("（暂无反馈记录）");
  });

  it("lists each record with its time, kind, title, description, version and system", () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(UA.mac);
    vi.spyOn(Date, "now").mockReturnValueOnce(1000).mockReturnValueOnce(2000);
    addFeedback({ kind: "bug", title: "翻页卡", detail: "第 3 页", appVersion: "0.2.64" });
    addFeedback({ kind: "feature", title: "竖排", detail: "", appVersion: "0.2.64" });
    const t = (ms: number) => new Date(ms).toLocaleString();
    expect(exportFeedback()).toBe(
      [
        `--- ${t(1000)} · bug`,
        "标题：翻页卡",
        "描述：第 3 页",
        "版本：0.2.64 / macOS",
        "",
        `--- ${t(2000)} · feature`,
        "标题：竖排",
        "描述：",
        "版本：0.2.64 / macOS",
      ].join("\n"),
    );
  });
});

describe("issue report", () => {
  const input = { kind: "bug" as const, title: "打不开 a@b.cn 的书", detail: "路径 C:\\Books\\x.epub", appVersion: "0.2.64" };

  it("has version, system, scrubbed texts and the one no-log line when logging is off", () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(UA.windows);
    setTelemetryEnabled(true);
    logEvent({ kind: "crash", message: "boom" });
    setTelemetryEnabled(false);
    expect(buildIssueTemplate(input)).toBe(
      [
        "类型：bug",
        "应用版本：0.2.64",
        "系统：Windows",
        "问题标题：打不开 <email> 的书",
        "",
        "问题描述：",
        "路径 <path:x.epub>",
        "",
        "最近错误日志（已脱敏，最多 5 条）：",
        "（无最近错误记录，或错误上报已关闭）",
      ].join("\n"),
    );
  });

  it("shows the no-log line when logging is on but empty, and the stored version when none is given", () => {
    setAppVersion("1.0.0");
    const text = buildIssueTemplate({ kind: "other", title: "t", detail: "d" });
    expect(text).toContain("应用版本：1.0.0\n");
    expect(text.endsWith("（无最近错误记录，或错误上报已关闭）")).toBe(true);
  });

  it("lists the last five log entries, messages scrubbed and cut to 120 characters, then the contact", () => {
    for (let i = 1; i <= 7; i++) logEvent({ kind: "render", message: `m${i} ` + "长".repeat(200) });
    const text = buildIssueTemplate({ ...input, contact: "wx: me@qq.com" });
    const lines = text.split("\n");
    const logs = lines.filter((l) => l.startsWith("- ["));
    expect(logs.map((l) => /\] render: (m\d)/.exec(l)?.[1])).toEqual(["m3", "m4", "m5", "m6", "m7"]);
    expect(logs.every((l) => l.split("] render: ")[1].length === 120)).toBe(true);
    expect(lines.slice(-2)).toEqual(["", "联系方式：wx: <email>"]);
  });
});

describe("diagnostics export", () => {
  it("is the error log's record for the stored version, as indented JSON", () => {
    setAppVersion("0.2.64");
    const text = exportDiagnostics();
    expect(text).toContain('\n  "appVersion": "0.2.64"');
    expect(JSON.parse(text).reports).toEqual([]);
  });
});

describe("proposals", () => {
  const stored = () => JSON.parse(localStorage.getItem(PROPOSALS_KEY) ?? "null") as Proposal[] | null;

  it.each([
    ["absent", null],
    ["unreadable", "{oops"],
    ["not an array", '{"p-1":1}'],
    ["empty", "[]"],
  ])("are the five built-in ones, written down, when the stored list is %s", (_what, value) => {
    if (value !== null) localStorage.setItem(PROPOSALS_KEY, value);
    const list = listProposals();
    expect(list.map((p) => [p.id, p.votes])).toEqual([
      ["p-1", 128],
      ["p-2", 96],
      ["p-3", 210],
      ["p-4", 74],
      ["p-5", 41],
    ]);
    expect(list.every((p) => !p.votedByMe && p.createdAt === 0)).toBe(true);
    expect(list[2]).toMatchObject({ title: "跨设备云同步书架", detail: "手机和电脑之间同步进度与笔记。" });
    expect(stored()).toEqual(list);
  });

  it("keep a stored list as it is", () => {
    const mine: Proposal[] = [{ id: "x", title: "t", detail: "d", votes: 3, votedByMe: true, createdAt: 5 }];
    localStorage.setItem(PROPOSALS_KEY, JSON.stringify(mine));
    expect(listProposals()).toEqual(mine);
  });

  it.each([
    ["one vote raises the count and marks it", 1, 129, true],
    ["a second vote withdraws it", 2, 128, false],
    ["a third votes again", 3, 129, true],
  ])("%s", (_what, times, votes, voted) => {
    let list: Proposal[] = [];
    for (let i = 0; i < times; i++) list = voteProposal("p-1");
    expect(list.find((p) => p.id === "p-1")).toMatchObject({ votes, votedByMe: voted });
    expect(listProposals().find((p) => p.id === "p-1")).toMatchObject({ votes, votedByMe: voted });
    expect(list.find((p) => p.id === "p-2")?.votes).toBe(96);
  });

  it("never count below 0 when a vote is withdrawn from a zero count", () => {
    localStorage.setItem(PROPOSALS_KEY, JSON.stringify([{ id: "z", title: "", detail: "", votes: 0, votedByMe: true, createdAt: 1 }]));
    expect(voteProposal("z")[0]).toMatchObject({ votes: 0, votedByMe: false });
  });

  it("sort by votes, most first, ties oldest first, without touching the given list", () => {
    const p = (id: string, votes: number, createdAt: number): Proposal => ({ id, title: id, detail: "", votes, votedByMe: false, createdAt });
    const list = [p("a", 5, 30), p("b", 9, 10), p("c", 5, 20), p("d", 0, 0)];
    expect(sortProposals(list).map((x) => x.id)).toEqual(["b", "c", "a", "d"]);
    expect(list.map((x) => x.id)).toEqual(["a", "b", "c", "d"]);
    expect(sortProposals(defaultProposals()).map((x) => x.id)).toEqual(["p-3", "p-1", "p-2", "p-4", "p-5"]);
  });
});
