// The category call against the loopback cloud fake.
import { describe, expect, it } from "vitest";
import { useFakeCloud } from "../../ai/cloud/testKit";
import { buildCategoryPrompt, CATEGORY_SYSTEM } from "./categories";
import { classifyBook } from "./classify";

const kit = useFakeCloud();

describe("classifyBook", () => {
  it("asks the classifier with the book's head and reads the category", async () => {
    const saved = kit.cloud.ai.model;
    kit.cloud.ai.model = () => '```json\n{"category":"History"}\n```';
    try {
      expect(await classifyBook("明朝那些事儿", "正".repeat(2000))).toBe("history");
    } finally {
      kit.cloud.ai.model = saved;
    }
    expect(kit.cloud.requests[0].body).toEqual({
      system: CATEGORY_SYSTEM,
      user: buildCategoryPrompt("明朝那些事儿", "正".repeat(1500)),
      maxTokens: 60,
      temperature: 0.1,
    });
  });

  it("leaves general when the call fails", async () => {
    kit.cloud.ai.scriptNext("/api/ai/chat", { status: 503, pieces: ["{}"], contentType: "application/json" });
    expect(await classifyBook("书", "正文")).toBe("general");
  });

  it("passes the caller's cancel on", async () => {
    const ctl = new AbortController();
    ctl.abort();
    await expect(classifyBook("书", "正文", ctl.signal)).rejects.toThrow();
  });
});
