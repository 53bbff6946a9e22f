import { beforeEach, describe, expect, it, vi } from "vitest";

// The bridge stand-in: records each call and answers with the current handler.
let calls: [string, unknown][] = [];
let answer: (cmd: string) => Promise<unknown> = () => Promise.resolve(null);
vi.mock("./bridge", () => ({
  invoke: (cmd: string, args?: unknown) => {
    calls.push([cmd, args]);
    return answer(cmd);
  },
}));

import { bookMetadata, deleteBookLink, importBookFromPath, readBookBytes, toArrayBuffer } from "./books";

beforeEach(() => {
  calls = [];
});

describe("book commands", () => {
  it("sends each command by name with camelCase arguments", async () => {
    const entry = { id: "", path: "/b/a.pdf", size: 3, mtime_ms: 1, sha256: null, imported_at: 0 };
    answer = (cmd) => Promise.resolve(cmd === "delete_book_link" ? null : entry);
    await expect(bookMetadata("/b/a.pdf")).resolves.toEqual(entry);
    await importBookFromPath("bk1", "/b/a.pdf");
    await expect(deleteBookLink("bk1")).resolves.toBeNull();
    expect(calls).toEqual([
      ["book_metadata", { path: "/b/a.pdf" }],
      ["import_book_from_path", { id: "bk1", path: "/b/a.pdf" }],
      ["delete_book_link", { bookId: "bk1" }],
    ]);
  });

  it("reads bytes into an ArrayBuffer from any reply form", async () => {
    const bytes = [0, 1, 255];
    for (const reply of [new Uint8Array(bytes).buffer, new Uint8Array([9, 0, 1, 255]).subarray(1), bytes]) {
      answer = () => Promise.resolve(reply);
      const got = await readBookBytes("/b/x");
      expect(got).toBeInstanceOf(ArrayBuffer);
      expect([...new Uint8Array(got)]).toEqual(bytes);
    }
    expect(calls[0]).toEqual(["read_book_bytes", { path: "/b/x" }]);
    expect(() => toArrayBuffer("text")).toThrow();
  });

  it("asks the host for a stretch of the file by offset and length", async () => {
    answer = () => Promise.resolve(new Uint8Array([7]).buffer);
    await readBookBytes("/b/x", { offset: 0, length: 524_288 });
    await readBookBytes("/b/x", { offset: 524_288 });
    expect(calls).toEqual([
      ["read_book_bytes", { path: "/b/x", offset: 0, length: 524_288 }],
      ["read_book_bytes", { path: "/b/x", offset: 524_288 }],
    ]);
  });

  it("passes the host's error record through unchanged", async () => {
    const failure = { code: 10001, message: "path not found: /nope" };
    answer = () => Promise.reject(failure);
    const err = await readBookBytes("/nope").then(
      () => "resolved",
      (e: unknown) => e,
    );
    expect(err).toBe(failure);
  });
});
