// File names that every system accepts, for names made from book titles and user text.

const FORBIDDEN = /[\\/:*?"<>|\u0000-\u001f]/g;
const RESERVED = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i;

/** The first `max` UTF-16 units of the text, one shorter when the cut would split a surrogate pair. */
export function cutAtCodePoint(text: string, max: number): string {
  if (text.length <= max) return text;
  const end = max > 0 && /[\ud800-\udbff]/.test(text[max - 1]) ? max - 1 : max;
  return text.slice(0, end);
}

/**
 * Replaces the characters file names may not hold by "_", collapses white space, puts "_" before a
 * reserved device name, drops one trailing dot or blank and cuts to `max` characters. A name left
 * empty, or made only of dots (a path segment like ".."), becomes "untitled".
 */
export function safeFileName(name: string | null | undefined, max = 80): string {
  let out = (name || "untitled").replace(FORBIDDEN, "_");
  out = out.replace(/\s+/g, " ").trim();
  if (RESERVED.test(out)) out = "_" + out;
  if (out.endsWith(".") || out.endsWith(" ")) out = out.slice(0, -1);
  out = cutAtCodePoint(out, max);
  if (out === "" || /^\.+$/.test(out)) return "untitled";
  return out;
}
