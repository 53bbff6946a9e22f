// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { __resetSecrets, SECRET_KEYS, setSecret } from "../../host/secrets";
import { askJson, askModel, askModelStream } from "./ask";
import { extractJson } from "./json";
import { AI_SETTING_KEYS } from "./settings";
import { NoModelError } from "./types";

const createClient = vi.hoisted(() => vi.fn());
vi.mock("../external", () => ({ createExternalModelClient: createClient }));

describe("extractJson", () => {
  it.each<[string, string | null | undefined, unknown]>([
    ["a fenced block marked json around an object", '```JSON\n{"a": [1, 2]}\n```', { a: [1, 2] }],
    ["prose around a bracketed array", "好的，结果如下：[1, {\"b\": 2}] 希望有帮助", [1, { b: 2 }]],
    ["a plain scalar", " 42 ", 42],
    ["text without brackets that is not JSON", "没有结构的回答", undefined],
    ["a closing brace before the first opening bracket", "} 然后 [", undefined],
    ["a bracketed text that does not parse", "{a: 1}", undefined],
    ["nothing", "", undefined],
    ["missing", null, undefined],
  ])("%s", (_name, text, want) => {
    expect(extractJson(text)).toEqual(want);
  });
});

describe("asking the model", () => {
  const ask = vi.fn<(system: string, user: string) => Promise<string>>();

  beforeEach(() => {
    __resetSecrets();
    localStorage.clear();
    localStorage.setItem(AI_SETTING_KEYS.enabled, "1");
    localStorage.setItem(AI_SETTING_KEYS.privacyAck, "1");
    localStorage.setItem(AI_SETTING_KEYS.external, JSON.stringify({ baseUrl: " http://h/v1 ", model: "" }));
    void setSecret(SECRET_KEYS.aiApiKey, " sk ");
    ask.mockReset();
    createClient.mockReset().mockImplementation(() => ({ name: "外部模型", local: false, summarize: vi.fn(), ask }));
    vi.spyOn(console, "info").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("builds the external engine from the trimmed settings with the default model", async () => {
    ask.mockResolvedValue("答");
    expect(await askModel("s", "u")).toBe("答");
    expect(createClient).toHaveBeenCalledWith("http://h/v1", "sk", "gpt-4o-mini");
  });

  it("throws NoModelError with the readiness reason when no model is ready", async () => {
    localStorage.setItem(AI_SETTING_KEYS.enabled, "0");
    const err = await askModel("s", "u").catch((e: unknown) => e);
    expect(err).toBeInstanceOf(NoModelError);
    expect((err as Error).message).toBe("未登录账号，且未开启「AI 辅助」总开关");
  });

  it("streams an ask-only engine's answer as one piece", async () => {
    ask.mockResolvedValue("整段回答");
    const pieces: string[] = [];
    expect(await askModelStream("s", "u", (p) => pieces.push(p))).toBe("整段回答");
    expect(pieces).toEqual(["整段回答"]);
  });

  it("askJson repairs a prose answer once, quoting the structure and the answer", async () => {
    const system = "结构：" + "x".repeat(2000);
    ask.mockResolvedValueOnce("抱歉，我无法给出结构").mockResolvedValueOnce('```json\n{"ok": true}\n```');
    expect(await askJson(system, "书的内容", "复习卡片")).toBe('```json\n{"ok": true}\n```');
    const [repairSystem, repairUser] = ask.mock.calls[1];
    expect(repairSystem).toMatch(/^你是 JSON 修复器/);
    expect(repairUser).toBe(`要求的结构说明：\n${system.slice(0, 1200)}\n\n需要修复的内容：\n抱歉，我无法给出结构`);
  });

  it.each([
    ["false, zero and the empty text count as no JSON", ["false", "0"]],
    ["prose twice", ["不是 JSON", "还是不是"]],
  ])("askJson fails with the label first: %s", async (_name, answers) => {
    for (const a of answers) ask.mockResolvedValueOnce(a);
    await expect(askJson("s", "u", "知识框架分块")).rejects.toThrow(/^知识框架分块：模型两次都没有返回合法 JSON/);
    expect(ask).toHaveBeenCalledTimes(2);
  });
});
