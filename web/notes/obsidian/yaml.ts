// The two YAML forms the vault notes use in their front matter: a double-quoted string and a flow list.

// What a double-quoted YAML scalar may hold as it is (YAML 1.1 and 1.2 agree on this set); everything
// else is written as an escape, so the front matter always parses back to the same text.
const NEEDS_ESCAPE = /[\\"\u0000-\u001f\u007f-\u009f\u2028\u2029\ufffe\uffff]/g;

const NAMED: Readonly<Record<string, string>> = {
  "\\": "\\\\",
  '"': '\\"',
  "\n": "\\n",
  "\r": "\\r",
  "\t": "\\t",
  "\u0085": "\\N",
  "\u2028": "\\L",
  "\u2029": "\\P",
};

function escape(ch: string): string {
  const named = NAMED[ch];
  if (named) return named;
  const code = ch.charCodeAt(0);
  return code <= 0xff ? "\\x" + code.toString(16).padStart(2, "0") : "\\u" + code.toString(16).padStart(4, "0");
}

/** The value inside double quotes, with backslashes, quotes, line breaks and control characters escaped. */
export function yamlString(value: unknown): string {
  return `"${String(value ?? "").replace(NEEDS_ESCAPE, escape)}"`;
}

/** "[]", or the items as `yamlString` in brackets, separated by ", ". */
export function yamlList(items: readonly unknown[]): string {
  return items.length === 0 ? "[]" : `[${items.map(yamlString).join(", ")}]`;
}
