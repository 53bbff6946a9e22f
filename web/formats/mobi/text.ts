// Turning MOBI text bytes into text: UTF-8 when declared or clean enough, else GBK when that reads better
// (older Chinese books often declare code page 1252 and hold GBK).

function badShare(text: string): number {
  if (!text.length) return 1;
  let bad = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0xfffd || (c < 0x20 && c !== 9 && c !== 10 && c !== 13) || (c >= 0x7f && c <= 0x9f)) bad++;
  }
  return bad / text.length;
}

export function decodeMobiText(bytes: Uint8Array, textEncoding: number): string {
  const utf8 = new TextDecoder("utf-8").decode(bytes);
  if (textEncoding === 65001) return utf8;
  const utf8Bad = badShare(utf8);
  if (utf8Bad < 0.005) return utf8;
  const gbk = new TextDecoder("gbk").decode(bytes);
  return badShare(gbk) <= utf8Bad ? gbk : utf8;
}
