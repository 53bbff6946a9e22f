// Removes paths, e-mail addresses, ids and tokens from texts before they are kept in the local error log.
// The rules run in order: UNC paths before drive paths, paths before e-mail addresses.

const MAX_TEXT = 500;

function lastSegment(path: string): string {
  const seg = path.split(/[\\/]/).pop() ?? "";
  return seg === "" ? "file" : seg;
}

const RULES: [RegExp, (match: string) => string][] = [
  [/\\\\[^\\/:*?"<>|\r\n\s]+\\[^/:*?"<>|\r\n]+/g, (m) => `<unc:${lastSegment(m)}>`],
  [/[A-Za-z]:\\[^/:*?"<>|\r\n]*/g, (m) => `<path:${lastSegment(m)}>`],
  [/\/(?:home|Users|root|mnt|media|var)\/[^\r\n"']*/g, (m) => `<path:${lastSegment(m)}>`],
  [/[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}/g, () => "<email>"],
  [/\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\b/g, () => "<id>"],
  [/\b[A-Za-z0-9_-]{32,}\b/g, () => "<token>"],
  [/[\r\n\t]+/g, () => " "],
  // eslint-disable-next-line no-control-regex
  [/[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]/g, () => ""],
];

/** The rules without the length cap, for texts that keep their own limit (the user's feedback). */
export function scrubText(text: string | null | undefined): string {
  if (!text) return "";
  let out = String(text);
  for (const [re, fn] of RULES) out = out.replace(re, fn);
  return out;
}

export function scrub(text: string | null | undefined): string {
  const out = scrubText(text);
  return out.length > MAX_TEXT ? out.slice(0, MAX_TEXT) + "…" : out;
}

export type MetaValue = string | number | boolean | null | undefined | unknown;

/** Scrubs a metadata map: keys at most 40 characters, text values at most 120; undefined when nothing is left. */
export function scrubMeta(meta: Record<string, MetaValue> | undefined): Record<string, string | number | boolean> | undefined {
  if (!meta) return undefined;
  const out: Record<string, string | number | boolean> = {};
  for (const [key, value] of Object.entries(meta)) {
    if (value === undefined || value === null) continue;
    const k = scrub(key).slice(0, 40);
    if (typeof value === "number") out[k] = Number.isFinite(value) ? value : 0;
    else if (typeof value === "boolean") out[k] = value;
    else out[k] = scrub(String(value)).slice(0, 120);
  }
  return Object.keys(out).length ? out : undefined;
}
