// Book ids: "bk" + base-36 of a 31-multiplier hash of "name|size|salt".

/** The 31-multiplier string hash over UTF-16 code units, wrapped to 32 bits (signed result). */
function hash31(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  return h;
}

export function makeBookId(name: string, size: number, salt: number): string {
  return "bk" + (hash31(`${name}|${size}|${salt}`) >>> 0).toString(36);
}

/** The salt of a book imported by path: the same hash over the host's file fingerprint, read as signed. */
export function fingerprintSalt(sha256: string): number {
  return hash31(sha256);
}
