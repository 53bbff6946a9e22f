import { describe, expect, it } from "vitest";
import { isFilesystemPath } from "./paths";
import { fingerprintSalt, makeBookId } from "./bookId";

describe("makeBookId", () => {
  it.each([
    ["a.txt", 3, 0, "bk19j3lhq"],
    // A fingerprint salt is signed: this one is negative and is hashed with its "-".
    ["书.epub", 1048576, fingerprintSalt("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"), "bkvun4a"],
  ])("%s, %d, %d -> %s", (name, size, salt, id) => {
    expect(makeBookId(name, size, salt)).toBe(id);
  });

  it("reads the fingerprint hash as a signed number", () => {
    expect(fingerprintSalt("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08")).toBeLessThan(0);
  });
});

describe("book references", () => {
  it.each([
    ["C:\\a.pdf", true],
    ["C:a.pdf", true],
    ["/home/u/a.pdf", true],
    ["books\\a.pdf", true],
    ["bk19j3lhq", false],
    ["blob:http://127.0.0.1/4f1c", false],
    ["", false],
  ])("isFilesystemPath(%j) = %s", (ref, want) => {
    expect(isFilesystemPath(ref)).toBe(want);
  });
});
