import { beforeEach, describe, expect, it } from "vitest";
import { clearAuthToken } from "../../sync/auth";
import { useFakeCloud } from "../cloud/testKit";
import { pullAnalysisFromCloud, pushAnalysisToCloud } from "./cloudCopy";
import { getBookAnalysis, saveBookAnalysis } from "./store";
import { sampleAnalysis, useMemoryStorage } from "./testkit";

describe("the cloud copy of an analysis", () => {
  const kit = useFakeCloud();
  beforeEach(() => {
    kit.cloud.ai.assets.clear();
    useMemoryStorage();
  });
  const stored = () => [...kit.cloud.ai.assets.values()][0];

  it("pushes the cached record as {title, category, data}", async () => {
    saveBookAnalysis(sampleAnalysis("b1", { bookTitle: "原则", category: "business", at: 7 }));
    expect(await pushAnalysisToCloud("b1")).toBe(true);
    expect(await pushAnalysisToCloud("none")).toBe(false);
    expect(kit.cloud.requests.map((r) => `${r.method} ${r.path}`)).toEqual(["PUT /api/assets/b1"]);
    expect(stored()?.get("b1")).toMatchObject({ title: "原则", category: "business", data: { bookId: "b1", at: 7, v: 2 } });
  });

  it("ignores a failed push", async () => {
    saveBookAnalysis(sampleAnalysis("b1"));
    kit.cloud.failNext("/api/assets/b1", { status: 500, body: {} });
    expect(await pushAnalysisToCloud("b1")).toBe(false);
  });

  it.each([
    // local at (null: none), cloud at, taken, the record afterwards
    [null, 5, true, "云端"],
    [3, 5, true, "云端"],
    [5, 5, false, "本机"],
    [9, 5, false, "本机"],
  ])("with a local record of %s and a cloud copy of %i, the pull takes it: %s", async (localAt, cloudAt, taken, after) => {
    saveBookAnalysis(sampleAnalysis("b1", { at: cloudAt, bookTitle: "云端" }));
    await pushAnalysisToCloud("b1");
    useMemoryStorage();
    if (localAt !== null) saveBookAnalysis(sampleAnalysis("b1", { at: localAt, bookTitle: "本机" }));
    expect(await pullAnalysisFromCloud("b1")).toBe(taken);
    expect(getBookAnalysis("b1")?.bookTitle).toBe(after);
  });

  it("takes nothing when the cloud has no copy, a copy without assets, or fails", async () => {
    expect(await pullAnalysisFromCloud("b1")).toBe(false);
    saveBookAnalysis(sampleAnalysis("b2"));
    await pushAnalysisToCloud("b2");
    stored()!.set("b3", { title: "t", category: "general", data: { bookId: "b3", at: 9, pool: { items: [] } } });
    useMemoryStorage();
    expect(await pullAnalysisFromCloud("b3")).toBe(false);
    kit.cloud.failNext("/api/assets/b2", { status: 500, body: {} });
    expect(await pullAnalysisFromCloud("b2")).toBe(false);
    expect(getBookAnalysis("b2")).toBeNull();
    expect(await pullAnalysisFromCloud("b2")).toBe(true);
  });

  it("does nothing for a signed-out user", async () => {
    clearAuthToken();
    saveBookAnalysis(sampleAnalysis("b1"));
    expect(await pushAnalysisToCloud("b1")).toBe(false);
    expect(await pullAnalysisFromCloud("b1")).toBe(false);
    expect(kit.cloud.requests).toEqual([]);
  });
});
