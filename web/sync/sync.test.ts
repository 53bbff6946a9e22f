import { afterEach, describe, expect, it, vi } from "vitest";
import type { BookMeta } from "../store";
import { __resetSecrets, setSecret } from "../host/secrets";
import { getAuthToken, isLoggedIn } from "./auth";
import { queueBookDeletes, queueBookmarkDelete, queueMarkDelete, setDeletionSink, type DeletionRequest } from "./deletes";

vi.mock("../store", () => ({
  repo: {
    listMarks: (id: string) => [{ id: "m1", bookId: id }],
    listBookmarks: (id: string) => [{ id: "bm1", bookId: id }, { id: "bm2", bookId: id }],
  },
}));

afterEach(() => {
  setDeletionSink(null);
  __resetSecrets();
});

describe("deletion queue", () => {
  it("queues nothing while no sink is registered (sync off)", () => {
    expect(() => queueBookDeletes({ id: "b" } as BookMeta)).not.toThrow();
  });

  it("hands each deletion to the sink: the book, its marks and its bookmarks", () => {
    const got: DeletionRequest[] = [];
    setDeletionSink((r) => got.push(r));
    queueBookDeletes({ id: "b" } as BookMeta);
    queueMarkDelete("m9", "c");
    queueBookmarkDelete("bm9", "c");
    expect(got.map((r) => `${r.type}:${r.id}:${r.bookId}`)).toEqual([
      "book:b:b", "highlight:m1:b", "bookmark:bm1:b", "bookmark:bm2:b", "highlight:m9:c", "bookmark:bm9:c",
    ]);
  });

  it("a failing sink does not fail the deletion", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    setDeletionSink(() => {
      throw new Error("offline");
    });
    expect(() => queueBookmarkDelete("x", "b")).not.toThrow();
    expect(error).toHaveBeenCalled();
  });
});

describe("sign-in state", () => {
  it.each([
    [null, "", false],
    ["  ", "", false],
    [" tok-1 ", "tok-1", true],
    ["local:device", "local:device", false],
  ])("token %j reads %j, signed in: %s", async (stored, token, signedIn) => {
    if (stored !== null) await setSecret("qm.sync.token", stored);
    expect(getAuthToken()).toBe(token);
    expect(isLoggedIn()).toBe(signedIn);
  });
});
