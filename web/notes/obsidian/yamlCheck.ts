// Tests only: an independent YAML parser (PyYAML) for front matter the vault export writes.
import { execFileSync } from "node:child_process";

const SCRIPT = "import sys, json, yaml; print(json.dumps([yaml.safe_load(d) for d in json.load(sys.stdin)], default=str))";

/** Each document parsed by PyYAML, in one run of python3. */
export function parseYamlDocuments(docs: readonly string[]): unknown[] {
  return JSON.parse(execFileSync("python3", ["-c", SCRIPT], { input: JSON.stringify(docs), encoding: "utf8" })) as unknown[];
}

/** The front matter between the first two "---" lines of a note. */
export function frontMatter(note: string): string {
  const m = /^---\n([\s\S]*?)\n---\n/.exec(note);
  if (!m) throw new Error("no front matter in:\n" + note);
  return m[1];
}
