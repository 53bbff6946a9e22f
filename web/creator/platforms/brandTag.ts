// The brand tag that every published copy carries, and the one rule that keeps a tag list tidy around it.

export const BRAND_TAG = "QUILLMAR读书笔记";
/** The most tags a copy carries. */
export const MAX_TAGS = 8;

/** A tag without leading "#" and surrounding spaces. */
export function bareTag(tag: string): string {
  return tag.trim().replace(/^#+/, "").trim();
}

/**
 * Tags without "#", empties and case-insensitive repeats (the first spelling stays), with the brand tag
 * in its own spelling and at most eight tags, the brand tag always among them.
 */
export function withBrandTag(tags: readonly string[]): string[] {
  const brandKey = BRAND_TAG.toLowerCase();
  const seen = new Set<string>();
  const out: string[] = [];
  for (const raw of tags) {
    const tag = bareTag(String(raw));
    const key = tag.toLowerCase();
    if (!tag || seen.has(key)) continue;
    seen.add(key);
    out.push(key === brandKey ? BRAND_TAG : tag);
  }
  if (!seen.has(brandKey)) out.push(BRAND_TAG);
  if (out.length > MAX_TAGS && !out.slice(0, MAX_TAGS).includes(BRAND_TAG)) out[MAX_TAGS - 1] = BRAND_TAG;
  return out.slice(0, MAX_TAGS);
}
