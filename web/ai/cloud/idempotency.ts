// The key that lets a repeated breakdown request for the same text join the run already under way.

/** djb2 over UTF-16 code units in signed 32-bit arithmetic. */
export function djb2(text: string): number {
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = ((h << 5) + h + text.charCodeAt(i)) | 0;
  return h;
}

export function analysisKey(bookId: string, title: string, text: string, style = ""): string {
  const head = text.slice(0, 96);
  const tail = text.length > 64 ? text.slice(text.length - 64) : text;
  const h = djb2([bookId, title, String(text.length), head, tail, style.slice(0, 48)].join("|"));
  return "an-" + Math.abs(h).toString(36);
}
