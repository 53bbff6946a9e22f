// The cloud engine against the loopback fake: a signed-in reader asks through the cloud chat endpoint.
import { describe, expect, it } from "vitest";
import { useFakeCloud } from "../cloud/testKit";
import { askJson, askModelStream } from "./ask";
import { CLOUD_AI_ENGINE, CLOUD_SUMMARY_SYSTEM } from "./cloud";
import { getAiEngine, getAiEngineOrLocal } from "./readiness";

const kit = useFakeCloud();

describe("cloud engine", () => {
  it("is the engine of a signed-in reader and streams its answer", async () => {
    expect(getAiEngine()).toBe(CLOUD_AI_ENGINE);
    expect(getAiEngineOrLocal()).toBe(CLOUD_AI_ENGINE);
    const pieces: string[] = [];
    expect(await askModelStream("系统", "主题？", (p) => pieces.push(p))).toBe("答：主题？");
    expect(pieces.join("")).toBe("答：主题？");
    expect(kit.cloud.requests[0].body).toMatchObject({ system: "系统", user: "主题？" });
  });

  it("summarises the first 20,000 characters with its own system prompt", async () => {
    const text = "甲".repeat(20_000) + "乙";
    expect(await CLOUD_AI_ENGINE.summarize(text)).toBe("答：" + "甲".repeat(20_000));
    expect(kit.cloud.requests[0].body).toMatchObject({ system: CLOUD_SUMMARY_SYSTEM });
  });

  it("passes the service's failures through askJson unchanged", async () => {
    kit.cloud.ai.scriptNext("/api/ai/chat", { status: 503, contentType: "application/json", pieces: ["{}"] });
    await expect(askJson("s", "u", "复习卡片")).rejects.toThrow("云端模型还没配置好，请联系管理员");
  });
});
