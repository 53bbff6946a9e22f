import { afterEach, describe, expect, it } from "vitest";
import {
  clearCreatorEditArticle,
  closeCreatorWorkspace,
  editCreatorArticle,
  getCreatorWorkspace,
  openCreatorWorkspace,
  requestCreatorBatch,
  resetCreatorWorkspace,
  setCreatorPlatform,
  setCreatorView,
  subscribeCreatorWorkspace,
} from "./state";

afterEach(() => resetCreatorWorkspace());

function watch() {
  const seen: ReturnType<typeof getCreatorWorkspace>[] = [];
  subscribeCreatorWorkspace(() => seen.push(getCreatorWorkspace()));
  return seen;
}

describe("creator workspace state", () => {
  it("reopens on the view, book and platform it had when called without arguments", () => {
    openCreatorWorkspace({ view: "calendar", bookId: "b1", platform: "wechat" });
    closeCreatorWorkspace();
    expect(getCreatorWorkspace().open).toBe(false);
    openCreatorWorkspace();
    expect(getCreatorWorkspace()).toMatchObject({ open: true, view: "calendar", bookId: "b1", platform: "wechat" });
  });

  it.each<[string, () => void]>([
    ["closing a closed workspace", () => closeCreatorWorkspace()],
    ["setting the current view", () => setCreatorView("studio")],
    ["setting the current platform", () => setCreatorPlatform("xiaohongshu")],
    ["clearing an edit request that is not there", () => clearCreatorEditArticle()],
  ])("leaves the record alone and notifies nobody: %s", (_name, act) => {
    const before = getCreatorWorkspace();
    const seen = watch();
    act();
    expect(seen).toEqual([]);
    expect(getCreatorWorkspace()).toBe(before);
  });

  it.each<[string, () => void, object]>([
    ["opening, even when open", () => openCreatorWorkspace(), { open: true }],
    ["a batch request", () => requestCreatorBatch(), { batchReq: 1 }],
    ["an edit request", () => editCreatorArticle("b:xiaohongshu:0"), { editArticleId: "b:xiaohongshu:0", view: "studio" }],
  ])("always replaces the record and notifies: %s", (_name, act, want) => {
    setCreatorView("assets");
    const before = getCreatorWorkspace();
    const seen = watch();
    act();
    expect(seen).toHaveLength(1);
    expect(seen[0]).not.toBe(before);
    expect(seen[0]).toMatchObject(want);
  });

  it("keeps notifying the others when a subscriber throws", () => {
    subscribeCreatorWorkspace(() => {
      throw new Error("broken");
    });
    const seen = watch();
    requestCreatorBatch();
    requestCreatorBatch();
    expect(seen.map((s) => s.batchReq)).toEqual([1, 2]);
  });
});
