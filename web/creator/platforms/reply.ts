// Lenient reading of model replies: a code fence is removed and the text between the outer braces (or
// brackets) is parsed; anything unreadable reads as nothing.

/** The inside of the first fenced block, or the trimmed text. */
function unfenced(text: string): string {
  const t = text.trim();
  const m = /```(?:json)?([\s\S]*?)```/i.exec(t);
  return m ? m[1] : t;
}

function parseSlice(text: string, open: string, close: string): unknown {
  const from = text.indexOf(open);
  const to = text.lastIndexOf(close);
  if (from < 0 || to < from) return undefined;
  try {
    return JSON.parse(text.slice(from, to + 1));
  } catch {
    return undefined;
  }
}

export type ReplyObject = Record<string, unknown>;

export function isReplyObject(v: unknown): v is ReplyObject {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** The JSON object of a reply, or null. */
export function parseJsonReply(reply: string): ReplyObject | null {
  const v = parseSlice(unfenced(reply), "{", "}");
  return isReplyObject(v) ? v : null;
}

/**
 * The JSON array of a reply: from a text, the array between its first "[" and last "]"; from a parsed
 * object (or a text that holds one), its first array-valued property; else null.
 */
export function parseJsonArrayReply(reply: unknown): unknown[] | null {
  if (Array.isArray(reply)) return reply;
  let obj: unknown = reply;
  if (typeof reply === "string") {
    const text = unfenced(reply);
    const arr = parseSlice(text, "[", "]");
    if (Array.isArray(arr)) return arr;
    obj = parseSlice(text, "{", "}");
  }
  if (!isReplyObject(obj)) return null;
  const first = Object.values(obj).find(Array.isArray);
  return first ?? null;
}

/** A trimmed string field; non-strings read as empty. */
export function str(v: unknown): string {
  return typeof v === "string" ? v.trim() : "";
}
