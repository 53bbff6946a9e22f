// Pulling a JSON value out of a model's answer: fences and any prose around the outermost brackets go.

export function extractJson(text: string | null | undefined): unknown {
  if (!text) return undefined;
  let t = text
    .trim()
    .replace(/^```(?:json)?\s*/i, "")
    .replace(/\s*```$/, "")
    .trim();
  const starts = [t.indexOf("["), t.indexOf("{")].filter((i) => i >= 0);
  const end = Math.max(t.lastIndexOf("]"), t.lastIndexOf("}"));
  if (starts.length && end >= 0) {
    const start = Math.min(...starts);
    if (end > start) t = t.slice(start, end + 1);
  }
  try {
    return JSON.parse(t) as unknown;
  } catch {
    return undefined;
  }
}

/** An answer holds usable JSON: anything but nothing, false, zero and the empty text. */
export const hasJsonValue = (text: string) => Boolean(extractJson(text));
