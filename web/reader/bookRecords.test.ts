import { describe, expect, it } from "vitest";
import { recordsNow, type BookRecords } from "./bookRecords";

describe("recordsNow", () => {
  const a = { id: "a" };
  const b = { id: "b" };
  const kept: BookRecords<{ id: string }> = { bookId: "b1", list: [a, b] };
  it.each([
    ["the same records of the same book: the state kept", "b1", [a, b], true],
    ["another book's records", "b2", [a, b], false],
    ["a record more", "b1", [a, b, { id: "c" }], false],
    ["a record changed (a new object)", "b1", [a, { ...b }], false],
    ["the records in another order", "b1", [b, a], false],
  ])("%s", (_, bookId, list, same) => {
    const now = recordsNow(kept, bookId, list);
    expect(now === kept).toBe(same);
    expect(now).toEqual({ bookId, list });
  });
});
