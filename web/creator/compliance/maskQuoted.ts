// Book sentences quoted in 「」, 『』 or curly double quotes are the author's words, not the poster's: the
// checks blank them before matching. The text keeps its length, so positions still address the original.

const QUOTED = /「[^」]{3,400}」|『[^』]{3,400}』|“[^”]{3,400}”/g;

export function maskQuoted(text: string): string {
  return text.replace(QUOTED, (m) => m[0] + "\u3000".repeat(m.length - 2) + m[m.length - 1]);
}
