// Test helper: an SVG text checked by the tools other programs read it with. xmllint must accept it as
// XML, and rsvg-convert must render it to a PNG of the SVG's size (times the zoom). Both run in one shell,
// so a check costs one process start on a busy machine.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** Tests that start the tools get this much time: process starts are slow when the machine is loaded. */
export const TOOL_TIMEOUT = 120_000;

export function checkSvgWithTools(svg: string, zoom = 1): { width: number; height: number } {
  const dir = mkdtempSync(join(tmpdir(), "qm-svg-"));
  try {
    const file = join(dir, "card.svg");
    const png = join(dir, "card.png");
    writeFileSync(file, svg);
    execFileSync("sh", ["-c", 'xmllint --noout "$1" && rsvg-convert -z "$2" -o "$3" "$1"', "sh", file, String(zoom), png], { stdio: "pipe" });
    const bytes = readFileSync(png);
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The texts of an SVG's <text> elements as an XML parser reads them (entities resolved); throws on bad XML.
 * Needs a DOM: the tests using it run in jsdom. */
export function svgTexts(svg: string): string[] {
  const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
  if (doc.getElementsByTagName("parsererror").length) throw new Error("not well-formed XML");
  return Array.from(doc.getElementsByTagNameNS("http://www.w3.org/2000/svg", "text")).map((t) => t.textContent ?? "");
}
