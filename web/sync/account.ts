// The account text a user types: an e-mail address or a mainland mobile number.

/** Full-width ASCII to half-width, the ideographic space to a space, then no white space, hyphens or parentheses. */
export function normalizeAccount(text: string): string {
  return String(text ?? "")
    .replace(/[\uFF01-\uFF5E]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0))
    .replace(/\u3000/g, " ")
    .replace(/[\s\-()（）]/g, "")
    .trim();
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;
const MOBILE = /^1[3-9]\d{9}$/;

export function isValidAccount(text: string): boolean {
  const a = normalizeAccount(text);
  return EMAIL.test(a) || MOBILE.test(a);
}
