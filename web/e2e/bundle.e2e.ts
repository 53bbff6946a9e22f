// The built page's start: the entry script and everything it imports statically must hold no ZIP or PDF
// code, so a session that opens only TXT books never downloads or compiles them. Format loaders reach that
// code through dynamic imports, which become chunks of their own.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { DIST_DIR } from "./harness";

/** Text that only the archive reader (fflate and ours) or the PDF engine carries. */
const HEAVY: [string, string][] = [
  ["fflate", "invalid zip data"],
  ["the archive reader", "恶意构造的文件"],
  ["pdf.js", "PDFDocumentProxy"],
  ["the PDF loader", "GlobalWorkerOptions"],
];

const read = (file: string) => readFileSync(join(DIST_DIR, file), "utf8");
const scripts = () => readdirSync(join(DIST_DIR, "assets")).filter((f) => f.endsWith(".js"));

/** The files the page loads at start: the entry script and, transitively, its static imports. */
function startGraph(): Set<string> {
  const html = read("index.html");
  const entry = /<script type="module"[^>]*src="\.\/([^"]+)"/.exec(html)?.[1];
  expect(entry, "entry script in index.html").toBeTruthy();
  const seen = new Set<string>();
  const todo = [entry!];
  while (todo.length) {
    const file = todo.pop()!;
    if (seen.has(file)) continue;
    seen.add(file);
    const dir = file.slice(0, file.lastIndexOf("/") + 1);
    // `import{a}from"./x.js"` and `import"./x.js"`, never `import("./x.js")`
    for (const m of read(file).matchAll(/\bimport\s*(?:[\w$*{}\s,]+?\s*from\s*)?["']\.\/([^"']+\.js)["']/g)) todo.push(dir + m[1]);
  }
  return seen;
}

describe("the built page's start", () => {
  it("loads no ZIP or PDF code; that code, where built, sits in chunks loaded on demand", () => {
    const start = startGraph();
    expect(start.size).toBeGreaterThan(0);
    const chunks = scripts().map((f) => "assets/" + f);
    const seen = new Set<string>();
    for (const file of chunks) {
      const text = read(file);
      for (const [what, marker] of HEAVY) {
        if (!text.includes(marker)) continue;
        seen.add(what);
        expect(start.has(file), `${what} in ${file}, which the start loads`).toBe(false);
      }
    }
    // the markers are real: the PDF engine is part of the build, only not of its start
    expect(seen.has("pdf.js")).toBe(true);
  });
});

describe("the built workers", () => {
  it("are each one file that no other script imports", () => {
    // WebKitGTK evaluates a module worker's script a second time, with state of its own, when a chunk the
    // worker imports imports the script back; the folding worker then forgot the base it kept
    const files = scripts();
    const workers = new Set(files.flatMap((f) => [...read("assets/" + f).matchAll(/new Worker\(new URL\(new URL\(`([^`]+\.js)`/g)].map((m) => m[1])));
    expect(workers.size).toBeGreaterThan(0);
    for (const worker of workers) {
      expect(files, `${worker} is built`).toContain(worker);
      expect(read("assets/" + worker), `${worker} imports nothing`).not.toMatch(/\bimport\s*\(|\bfrom\s*["'`]\.|\bimport\s*["'`]\./);
      for (const f of files) {
        if (f !== worker) expect(read("assets/" + f).includes(`from"./${worker}"`), `${f} imports ${worker}`).toBe(false);
      }
    }
  });
});
