import { afterAll, describe, expect, it } from "vitest";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { encodeQrCode, encodeWithMask, formatBits, qrByteCapacity, qrPenalty, versionBits } from "./qrCode";
import { modulesToPng, zbarRead } from "./testkit/qrPng";

interface Reference {
  text: string;
  version: number;
  mask: number;
  rows: string[];
}
const REFERENCE = JSON.parse(readFileSync(join(import.meta.dirname, "fixtures", "qr-reference.json"), "utf8")) as Reference[];

const rowHex = (row: boolean[]) => {
  const bits = row.map((m) => (m ? "1" : "0")).join("") + "0".repeat((4 - (row.length % 4)) % 4);
  let out = "";
  for (let i = 0; i < bits.length; i += 4) out += parseInt(bits.slice(i, i + 4), 2).toString(16);
  return out;
};

describe("QR code encoder", () => {
  it.each([
    ["14 bytes", "a".repeat(14), 1, 21],
    ["15 bytes", "a".repeat(15), 2, 25],
    ["one byte", "x", 1, 21],
    ["84 bytes", "b".repeat(84), 5, 37],
    ["85 bytes", "b".repeat(85), 6, 41],
    ["213 bytes", "z".repeat(213), 10, 57],
    ["71 Chinese characters (213 bytes)", "书".repeat(71), 10, 57],
  ])("picks the smallest version: %s", (_name, text, version, size) => {
    const q = encodeQrCode(text);
    expect([q.version, q.size, q.modules.length, q.modules[0].length]).toEqual([version, size, size, size]);
  });

  it.each([
    ["", "二维码内容为空"],
    ["z".repeat(214), "二维码内容过长（最多 213 字节）"],
    ["书".repeat(72), "二维码内容过长（最多 213 字节）"],
  ])("refuses %j with its message", (text, message) => {
    expect(() => encodeQrCode(text)).toThrow(message);
  });

  it("has the byte capacities of level M", () => {
    expect([1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(qrByteCapacity)).toEqual([14, 26, 42, 62, 84, 106, 122, 152, 180, 213]);
  });

  it("writes the published format and version information words", () => {
    // level M with masks 0 and 5; version 7 and 10
    expect(formatBits(0).toString(2).padStart(15, "0")).toBe("101010000010010");
    expect(formatBits(5).toString(2).padStart(15, "0")).toBe("100000011001110");
    expect(versionBits(7).toString(2).padStart(18, "0")).toBe("000111110010010100");
    expect(versionBits(10).toString(2).padStart(18, "0")).toBe("001010010011010011");
  });

  it.each(REFERENCE.map((r) => [`v${r.version} mask ${r.mask} (${new TextEncoder().encode(r.text).length} bytes)`, r] as const))(
    "matches the reference matrix: %s",
    (_name, ref) => {
      const q = encodeWithMask(ref.text, ref.mask);
      expect(q.version).toBe(ref.version);
      expect(q.modules.map(rowHex)).toEqual(ref.rows);
    },
  );

  it("keeps the mask of least penalty, the lower on ties", () => {
    for (const text of ["https://qm.example", "学习的本质是改变", "q".repeat(170)]) {
      const q = encodeQrCode(text);
      const scores = [0, 1, 2, 3, 4, 5, 6, 7].map((m) => qrPenalty(encodeWithMask(text, m).modules));
      expect(q.mask).toBe(scores.indexOf(Math.min(...scores)));
      expect(q.modules).toEqual(encodeWithMask(text, q.mask).modules);
    }
  });

  it("scores the four penalty rules", () => {
    const light = (n: number) => Array.from({ length: n }, () => new Array<boolean>(n).fill(false));
    // all light 11×11: runs of 11 in 22 lines, 100 blocks of 2×2, 50 points off balance
    expect(qrPenalty(light(11))).toBe(22 * (3 + 6) + 100 * 3 + 100);
    // one finder-like row in an otherwise light 11×11 symbol
    const m = light(11);
    [1, 0, 1, 1, 1, 0, 1].forEach((d, i) => (m[5][i] = d === 1));
    const withRow = qrPenalty(m);
    expect(withRow).toBeGreaterThan(40);
    expect(withRow - qrPenalty(light(11))).toBeLessThan(80); // the pattern counts once, plus changed runs/blocks
  });

  describe("read back by zbarimg", () => {
    const dir = mkdtempSync(join(tmpdir(), "qm-qr-"));
    const corpus: [string, string][] = [
      ["ASCII link", "https://quillmar.example/s/8f3a?x=1&y=2"],
      ["one byte", "Q"],
      ["Chinese", "读书笔记：学习的本质是改变自己"],
      ["emoji", "📚 好书 📖 Good book"],
      ["213 bytes", "https://quillmar.example/" + "a1b2c3d4".repeat(23) + "abcd"],
    ];
    for (let v = 1; v <= 10; v++) corpus.push([`version ${v}`, "v".repeat(qrByteCapacity(v))]);
    it.each(corpus)("%s", (name, text) => {
      const file = join(dir, `${name.replace(/\W+/g, "-")}.png`);
      writeFileSync(file, modulesToPng(encodeQrCode(text).modules));
      const read = zbarRead(file);
      expect(read.toString("utf8").replace(/\n$/, "")).toBe(text);
    });
    afterAll(() => rmSync(dir, { recursive: true, force: true }));
  });
});
