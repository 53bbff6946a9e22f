// Test helper: an SVG text checked by the tools other programs read it with. xmllint must accept it as
// XML, and rsvg-convert must render it to a PNG of the SVG's size (times the zoom).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function checkSvgWithTools(svg: string, zoom = 1): { width: number; height: number } {
  const dir = mkdtempSync(join(tmpdir(), "qm-svg-"));
  try {
    const file = join(dir, "card.svg");
    writeFileSync(file, svg);
    execFileSync("xmllint", ["--noout", file], { stdio: "pipe" });
    const png = join(dir, "card.png");
    execFileSync("rsvg-convert", ["-z", String(zoom), "-o", png, file], { stdio: "pipe" });
    const bytes = readFileSync(png);
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The texts of an SVG's <text> elements as an XML parser reads them (entities resolved). */
export function svgTexts(svg: string): string[] {
  const dir = mkdtempSync(join(tmpdir(), "qm-svg-"));
  try {
    const file = join(dir, "card.svg");
    writeFileSync(file, svg);
    const script = "import sys,xml.etree.ElementTree as E,json; print(json.dumps([''.join(t.itertext()) for t in E.parse(sys.argv[1]).iter('{http://www.w3.org/2000/svg}text')]))";
    return JSON.parse(execFileSync("python3", ["-c", script, file]).toString()) as string[];
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
