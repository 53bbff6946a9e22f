// The text of an HTML file: an explicit encoding, else the page's own meta charset declaration (looked
// for in the first 2 KiB), else the guess of the text module.
import { decodeText } from "../txt/text";

const DECLARATION = /<meta\b[^>]*?charset\s*=\s*["']?\s*([a-z0-9_-]+)/i;

/** The encoding a charset label names, or null when it is not one this reader knows. */
export function encodingOfCharset(label: string): string | null {
  const l = label.toLowerCase();
  if (l.includes("utf-16le")) return "utf-16le";
  if (l.includes("utf-16be")) return "utf-16be";
  if (l.includes("utf-16")) return "utf-16le";
  if (l.includes("utf-8") || l === "unicode") return "utf-8";
  if (/^(gb2312|gbk|gb18030|gb_2312|csgb2312|cp936|hz)/.test(l)) return "gbk";
  if (l.includes("big5") || l.includes("bigfive")) return "big5";
  return null;
}

/** The encoding declared by a meta tag in the first 2,048 bytes, or null. */
export function declaredEncoding(bytes: Uint8Array): string | null {
  const head = new TextDecoder("utf-8").decode(bytes.subarray(0, 2048));
  const m = DECLARATION.exec(head);
  return m ? encodingOfCharset(m[1]) : null;
}

export function decodeHtml(bytes: Uint8Array, encoding?: string): string {
  if (encoding && encoding !== "auto") return decodeText(bytes, encoding);
  return decodeText(bytes, declaredEncoding(bytes) ?? "auto");
}
