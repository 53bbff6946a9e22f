// The chat and polish calls against the loopback fake: real HTTP, real event-stream framing.
import { describe, expect, it } from "vitest";
import { getAuthToken } from "../../sync/auth";
import { cloudChat, cloudPolish, newPolishRunId } from "./chat";
import { CLOUD_LIMITS } from "./messages";
import { rawPieces, sse, useFakeCloud } from "./testKit";

const kit = useFakeCloud();

async function chat(user = "你好", options = {}) {
  const deltas: string[] = [];
  const answer = await cloudChat("系统", user, (p) => deltas.push(p), options);
  return { answer, deltas };
}

describe("cloudChat", () => {
  it("streams the model's answer piece by piece and sends the request with the bearer token", async () => {
    const { answer, deltas } = await chat("一本书的主题？");
    expect(answer).toBe("答：一本书的主题？");
    expect(deltas.length).toBeGreaterThan(1);
    expect(deltas.join("")).toBe(answer);
    const [req] = kit.cloud.requests;
    expect(req).toMatchObject({ method: "POST", path: "/api/ai/chat", body: { system: "系统", user: "一本书的主题？", maxTokens: 4096 } });
    expect(req.headers.authorization).toBe("Bearer " + kit.token);
    expect(req.headers["content-type"]).toBe("application/json");
    expect("temperature" in (req.body as object)).toBe(false);
  });

  it("sends the token limit and temperature when given", async () => {
    await chat("x", { maxTokens: 900, temperature: 0.2 });
    expect(kit.cloud.requests[0].body).toMatchObject({ maxTokens: 900, temperature: 0.2 });
  });

  it("reads frames split in the middle of UTF-8 characters with CRLF line ends like one sent whole", async () => {
    const frames = [sse({ delta: "读书，" }), ": comment\n\n", sse({ delta: "是为了明理。" }), "data: not json\n\n", sse({ done: true })];
    for (const step of [1, 2, 5, 7]) {
      kit.cloud.ai.scriptNext("/api/ai/chat", { pieces: rawPieces(frames, step) });
      expect((await chat()).answer).toBe("读书，是为了明理。");
    }
  });

  it.each([
    ["done before any delta: an empty answer", [sse({ done: true }), sse({ delta: "late" })], ""],
    ["closed without done: the deltas so far", [sse({ delta: "半句" })], "半句"],
  ])("%s", async (_name, frames, expected) => {
    kit.cloud.ai.scriptNext("/api/ai/chat", { pieces: frames });
    expect((await chat()).answer).toBe(expected);
  });

  it.each([
    ["JSON choices content, onDelta once", { pieces: [JSON.stringify({ choices: [{ message: { content: "整段" } }] })], contentType: "application/json" }, "整段"],
    ["JSON content", { pieces: [JSON.stringify({ content: "直接" })], contentType: "application/json; charset=utf-8" }, "直接"],
  ])("a whole reply: %s", async (_name, script, expected) => {
    kit.cloud.ai.scriptNext("/api/ai/chat", script);
    expect(await chat()).toEqual({ answer: expected, deltas: [expected] });
  });

  it.each([
    ["closed without done and without deltas", { pieces: [sse({ ping: 1 })] }, "云端返回了空内容，请重试"],
    ["an error field", { pieces: [sse({ delta: "a" }), sse({ error: "模型过载" })] }, "模型过载"],
    ["JSON with no content", { pieces: ['{"content":"  "}'], contentType: "application/json" }, '云端返回了非预期格式（application/json）：{"content":"  "}'],
    ["no content type", { pieces: ["x".repeat(200)], contentType: "" }, "云端返回了非预期格式（无 content-type）：" + "x".repeat(120)],
    ["429 with the server's message", { status: 429, pieces: ['{"message":"慢一点"}'], contentType: "application/json" }, "慢一点"],
    ["429 without", { status: 429, pieces: [""] }, "请求太频繁了，等 1 分钟再试"],
    ["503 without", { status: 503, pieces: ["oops"] }, "云端模型还没配置好，请联系管理员"],
    ["500 with error", { status: 500, pieces: ['{"error":"boom"}'] }, "boom"],
    ["502 without", { status: 502, pieces: [""] }, "云端返回错误（502）"],
    ["silence after the first chunk", { pieces: [sse({ delta: "a" })], hang: true }, "云端 AI 输出中断（长时间没有新内容），请重试"],
    ["silence before the reply's head", { pieces: [], hang: true }, "云端 AI 响应超时（首字未到），请重试"],
  ])("fails on %s", async (_name, script, message) => {
    // the kit puts the limits back after each test
    if ("hang" in script) Object.assign(CLOUD_LIMITS, { chatFirstMs: 300, chatIdleMs: 300 });
    kit.cloud.ai.scriptNext("/api/ai/chat", script);
    await expect(chat()).rejects.toThrow(message);
    expect(kit.authEvents).toBe(0);
  });

  it("a 401 signs the user out and says so", async () => {
    kit.cloud.expireTokens(kit.token);
    await expect(chat()).rejects.toThrow("登录已过期，请重新登录");
    expect(getAuthToken()).toBe("");
    expect(kit.authEvents).toBe(1);
  });

  it("cannot reach the service: the network message", async () => {
    const { __setCloudAiBase } = await import("./http");
    __setCloudAiBase("http://127.0.0.1:1");
    try {
      await expect(chat()).rejects.toThrow("连不上云端服务：请检查网络，或稍后重试");
    } finally {
      __setCloudAiBase(kit.cloud.url);
    }
  });

  it.each([
    ["before sending", true],
    ["while the answer streams", false],
  ])("the caller's cancellation %s is the platform's abort error", async (_name, early) => {
    const ctl = new AbortController();
    if (early) ctl.abort();
    else kit.cloud.ai.scriptNext("/api/ai/chat", { pieces: [sse({ delta: "a" })], hang: true });
    const p = cloudChat("s", "u", () => ctl.abort(), { signal: ctl.signal });
    await expect(p).rejects.toMatchObject({ name: "AbortError" });
  });
});

describe("cloudPolish", () => {
  it("rewrites through its own path and body", async () => {
    const deltas: string[] = [];
    const runId = newPolishRunId(1700000000000);
    expect(runId).toMatch(/^p_1700000000000_[0-9a-z]{8}$/);
    expect(await cloudPolish("原文", "shorten", runId, (p) => deltas.push(p))).toBe("润色：原文");
    expect(deltas.join("")).toBe("润色：原文");
    expect(kit.cloud.requests[0]).toMatchObject({ path: "/api/ai/polish", body: { text: "原文", mode: "shorten", runId, maxTokens: 6000 } });
  });

  it.each([
    ["reads only content from a whole reply", { pieces: ['{"choices":[{"message":{"content":"x"}}]}'], contentType: "application/json" }, '云端返回了非预期格式：{"choices":[{"message":{"content":"x"}}]}'],
    ["a 401 signs out", { status: 401, pieces: ["{}"] }, "登录已过期，请重新登录"],
  ])("%s", async (_name, script, message) => {
    kit.cloud.ai.scriptNext("/api/ai/polish", script);
    await expect(cloudPolish("t", "deai", "p_1_abcdefgh")).rejects.toThrow(message);
  });
});
