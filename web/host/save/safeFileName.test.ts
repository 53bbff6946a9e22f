import { describe, expect, it } from "vitest";
import { cutAtCodePoint, safeFileName } from "./safeFileName";

describe("safeFileName", () => {
  it.each([
    ["   ", "untitled"],
    ["", "untitled"],
    ["CON", "_CON"],
    ["aux.txt", "_aux.txt"],
    ["com10", "com10"],
    ["lpt9", "_lpt9"],
    ["a/b:c", "a_b_c"],
    ['a\\b*c?d"e<f>g|h', "a_b_c_d_e_f_g_h"],
    ["x\u0001y\u001fz", "x_y_z"],
    ["x.", "x"],
    ["x..", "x."],
    ["  many   blanks  and\u3000wide  ", "many blanks and wide"],
    ["tab\tand\nline", "tab_and_line"],
    ["...", "untitled"],
    ["..", "untitled"],
    ["《书名》批注", "《书名》批注"],
  ])("%j → %j", (input, want) => {
    expect(safeFileName(input)).toBe(want);
  });

  it("cuts at the maximum length, never inside a surrogate pair", () => {
    expect(safeFileName("a".repeat(100))).toBe("a".repeat(80));
    expect(safeFileName("b".repeat(10), 4)).toBe("bbbb");
    const cut = safeFileName("a".repeat(79) + "😀z");
    expect(cut).toBe("a".repeat(79));
    expect(cutAtCodePoint("😀😀", 3)).toBe("😀");
  });
});
