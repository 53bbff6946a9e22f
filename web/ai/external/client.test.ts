import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createExternalModelClient } from "./client";
import { chatReply, deltaFrame, startFakeModelServer, type FakeModelServer } from "./fakeModelServer";
import { statusMessage } from "./messages";

const KEY = "sk-secret-123";
let server: FakeModelServer;
let logged: string[];

beforeAll(async () => {
  server = await startFakeModelServer();
});
afterAll(() => server.close());
beforeEach(() => {
  server.requests.length = 0;
  logged = [];
  for (const level of ["info", "warn", "error"] as const)
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void logged.push(args.map(String).join(" ")));
});
afterEach(() => {
  // the key never reaches a log line
  expect(logged.filter((l) => l.includes(KEY))).toEqual([]);
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const client = (base = server.url + "/v1") => createExternalModelClient(base, KEY, "m-1");
const failure = (p: Promise<unknown>) => p.then(() => "no failure", (e: Error) => e.message);

describe("external model client over HTTP", () => {
  it("posts the chat request to the trimmed base address", async () => {
    server.reply(chatReply("你好"));
    server.reply({ chunks: [deltaFrame("流")] });
    const c = client(`  ${server.url}/v1//  `);
    expect(await c.ask("系统", "用户")).toBe("你好");
    expect(await c.askStream("系统", "用户", () => {})).toBe("流");
    const [plain, stream] = server.requests;
    expect(plain.path).toBe("/v1/chat/completions");
    expect(plain.headers.authorization).toBe("Bearer " + KEY);
    expect(plain.headers["content-type"]).toBe("application/json");
    expect(plain.body).toEqual({
      model: "m-1",
      messages: [
        { role: "system", content: "系统" },
        { role: "user", content: "用户" },
      ],
      temperature: 0.3,
      max_tokens: 4096,
    });
    expect(stream.body).toEqual({ ...plain.body, stream: true });
  });

  it.each(["", "   ", " // "])("refuses the base address %j", (base) => {
    expect(() => createExternalModelClient(base, KEY, "m")).toThrow("未配置 Base URL：登录 Quillmar 账号即可使用云端 AI，无需自备密钥");
  });

  it.each([
    [401, "API Key 无效或无权限"],
    [403, "API Key 无效或无权限"],
    [402, "API 余额不足或套餐已到期：请到模型服务商充值，或换一个 Key"],
    [404, "Base URL 或模型名不对（应形如 https://api.openai.com/v1）"],
    [408, "服务端处理超时，稍后重试"],
    [413, "本次发送的内容过长，请换支持长上下文的模型"],
    [429, "触发限流（请求太快或额度用尽），稍后再试"],
    [503, "模型服务暂时不可用（服务端错误），稍后重试"],
    [418, "服务端返回错误"],
  ])("status %i is described for plain and streaming requests", async (status, text) => {
    expect(statusMessage(status)).toBe(text);
    server.reply({ status, body: "bad things" });
    server.reply({ status, body: "bad things" });
    const c = client();
    const want = `AI 请求失败：HTTP ${status}（${text}）`;
    expect(await failure(c.ask("s", "u"))).toBe(want);
    expect(await failure(c.askStream("s", "u", () => {}))).toBe(want);
    expect(logged).toContain(`[AI] ✗ HTTP ${status} bad things`);
  });

  it.each([
    ["empty content", chatReply("")],
    ["missing choices", { status: 200, body: "{}" }],
  ])("a plain reply with %s fails as empty", async (_name, reply) => {
    server.reply(reply);
    expect(await failure(client().ask("s", "u"))).toBe("AI 返回了空内容（可能模型名不对或被内容策略拦截）");
  });

  it("reads a stream split inside a UTF-8 character, with CR line ends, keep-alives and junk", async () => {
    const whole = deltaFrame("机会") + ": keep-alive\r\n\r\n" + "data: not json\n\n" + deltaFrame("成本").replace(/\n/g, "\r\n") + "data: [DONE]\n\n";
    const bytes = new TextEncoder().encode(whole);
    const cut = new TextEncoder().encode(deltaFrame("机")).length - 6; // inside 会
    server.reply({ chunks: [bytes.slice(0, cut), bytes.slice(cut, cut + 1), bytes.slice(cut + 1)] });
    const pieces: string[] = [];
    expect(await client().askStream("s", "u", (p) => pieces.push(p))).toBe("机会成本");
    expect(pieces).toEqual(["机会", "成本"]);
  });

  it("accepts plain JSON as the reply to a streaming request", async () => {
    server.reply(chatReply("一次给完"));
    const pieces: string[] = [];
    expect(await client().askStream("s", "u", (p) => pieces.push(p))).toBe("一次给完");
    expect(pieces).toEqual(["一次给完"]);
  });

  it.each([
    ["text that is not JSON", { status: 200, body: "<html>hello</html>", contentType: "text/html" }, "AI 返回了非预期格式（text/html）：<html>hello</html>"],
    ["JSON without content", { status: 200, body: "{}", contentType: "application/json" }, "AI 返回了非预期格式（application/json）：{}"],
  ])("a non-stream reply to a stream request with %s fails with its type and start", async (_name, reply, want) => {
    server.reply(reply);
    expect(await failure(client().askStream("s", "u", () => {}))).toBe(want);
  });

  it("a stream without any text fails as empty", async () => {
    server.reply({ chunks: [": ping\n\n", "data: [DONE]\n\n"] });
    expect(await failure(client().askStream("s", "u", () => {}))).toBe("AI 返回了空内容（可能模型名不对或被内容策略拦截）");
  });

  it("a service that cannot be reached fails with the platform's reason and a hint", async () => {
    const gone = await startFakeModelServer();
    await gone.close();
    const c = createExternalModelClient(gone.url, KEY, "m");
    expect(await failure(c.ask("s", "u"))).toMatch(/^AI 请求失败：.+（检查 Base URL 是否正确、网络是否可达）$/);
    expect(await failure(c.askStream("s", "u", () => {}))).toMatch(/^AI 请求失败：.+（检查 Base URL 是否正确、网络是否可达）$/);
  });
});

/** A fetch whose reply body the test feeds chunk by chunk; a chunk is asked for only after the last was read. */
function scriptedFetch(head: "never" | "stream") {
  let ctl!: ReadableStreamDefaultController<Uint8Array>;
  let feed: ((chunk: string | null) => void) | null = null;
  let pulls = 0;
  const waiters: (() => void)[] = [];
  const body = new ReadableStream<Uint8Array>(
    {
      start: (c) => void (ctl = c),
      pull: () => {
        pulls++;
        waiters.splice(0).forEach((w) => w());
        return new Promise<void>((done) => {
          feed = (chunk) => {
            feed = null;
            if (chunk === null) ctl.close();
            else ctl.enqueue(new TextEncoder().encode(chunk));
            done();
          };
        });
      },
    },
    { highWaterMark: 0 },
  );
  const fetchImpl = (_url: RequestInfo | URL, init?: RequestInit) =>
    new Promise<Response>((resolve, reject) => {
      const abortError = () => new DOMException("This operation was aborted", "AbortError");
      init?.signal?.addEventListener("abort", () => {
        reject(abortError());
        ctl.error(abortError());
      });
      if (head === "stream") resolve(new Response(body, { headers: { "Content-Type": "text/event-stream" } }));
    });
  return {
    fetch: fetchImpl as typeof fetch,
    /** Resolves once the reader has asked for chunk number `n` (1-based), i.e. read all before it. */
    pulled: (n: number) => new Promise<void>((ok) => (pulls >= n ? ok() : waiters.push(() => (pulls >= n ? ok() : void 0)))),
    send: (chunk: string | null) => feed?.(chunk),
  };
}

describe("external model client time limits", () => {
  beforeEach(() => vi.useFakeTimers());

  it("a plain request without a reply head gives up after 60 seconds", async () => {
    const s = scriptedFetch("never");
    const out = failure(createExternalModelClient("http://x/v1", KEY, "m", { fetch: s.fetch }).ask("s", "u"));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(await out).toBe("AI 请求失败：请求超时（60s）（检查 Base URL 是否正确、网络是否可达）");
  });

  it("a streaming request without a reply head gives up after 90 seconds", async () => {
    const s = scriptedFetch("never");
    const out = failure(createExternalModelClient("http://x/v1", KEY, "m", { fetch: s.fetch }).askStream("s", "u", () => {}));
    await vi.advanceTimersByTimeAsync(89_999);
    await vi.advanceTimersByTimeAsync(1);
    expect(await out).toBe("AI 响应超时：90s 内没有收到任何数据（检查 Base URL、网络、模型是否可用）");
  });

  it("a stream whose head came but no data in 90 seconds fails as a silent connection", async () => {
    const s = scriptedFetch("stream");
    const out = failure(createExternalModelClient("http://x/v1", KEY, "m", { fetch: s.fetch }).askStream("s", "u", () => {}));
    await s.pulled(1);
    await vi.advanceTimersByTimeAsync(90_000);
    expect(await out).toBe("AI 连接中断：长时间没有收到数据（可重试，或换一个响应更快的模型）");
  });

  it("keep-alives do not extend the idle limit: 120 seconds after the last text the partial answer is returned", async () => {
    const s = scriptedFetch("stream");
    const pieces: string[] = [];
    const out = createExternalModelClient("http://x/v1", KEY, "m", { fetch: s.fetch }).askStream("s", "u", (p) => pieces.push(p));
    await s.pulled(1);
    s.send(deltaFrame("前半"));
    await s.pulled(2);
    await vi.advanceTimersByTimeAsync(100_000);
    s.send(": keep-alive\n\n");
    await s.pulled(3);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await out).toBe("前半");
    expect(pieces).toEqual(["前半"]);
    expect(logged).toContain("[AI] 流式中断，已收到 2 chars");
  });

  it("a stream that keeps sending text ends at 600 seconds with what arrived", async () => {
    const s = scriptedFetch("stream");
    const out = createExternalModelClient("http://x/v1", KEY, "m", { fetch: s.fetch }).askStream("s", "u", () => {});
    for (let i = 1; i <= 6; i++) {
      await s.pulled(i);
      s.send(deltaFrame(String(i)));
      await vi.advanceTimersByTimeAsync(100_000);
    }
    expect(await out).toBe("123456");
  });
});
