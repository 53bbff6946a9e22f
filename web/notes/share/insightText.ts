// Choosing what an insight card says: a short claim as its headline (never a fragment cut from the quote
// mid-sentence) and a body only when it adds reasoning about the quote.

const QUOTE_MARKS = /["'“”‘’「」『』]/g;

/** A text without white space and quote marks, for comparing. */
export const compactText = (text: string) => (text ?? "").replace(/\s+/g, "").replace(QUOTE_MARKS, "");

const OPENERS = ["如果", "但是", "尤其是", "随着", "其实", "这一点", "那么", "因为", "所以", "并且", "而且", "虽然", "即使", "换句话说", "也就是说"];
const CLAIM_WORDS = ["是", "就是", "其实是", "无关", "有关", "意味着", "才", "最", "必须", "注定", "本质", "关键", "真相", "秘密", "不是", "而是", "等于", "需要", "应该", "不要", "别", "核心", "根本"];
const REASONING_WORDS = ["因为", "所以", "才", "就", "而是", "反而", "其实", "本质", "意味着", "说到底", "说白了"];
const len = (s: string) => Array.from(s).length;

/** The piece of a quote that reads best as a headline. */
export function pickHeadline(text: string): string {
  const t = (text ?? "").replace(/\s+/g, "");
  if (!t) return "核心观点";
  const pieces = t.split(/[。！？!?；;：:，,]/).filter((p) => len(p) >= 5 && len(p) <= 16 && !OPENERS.some((o) => p.startsWith(o)));
  if (pieces.length) {
    const score = (p: string) => (CLAIM_WORDS.some((w) => p.includes(w)) ? 2 : 0) + (len(p) >= 6 && len(p) <= 13 ? 1 : 0);
    let best = pieces[0];
    for (const p of pieces.slice(1)) if (score(p) > score(best) || (score(p) === score(best) && len(p) > len(best))) best = p;
    return best;
  }
  const sentence = t.split(/[。！？!?；;：:]/).find(Boolean) ?? t;
  if (len(sentence) <= 30) return sentence;
  const commas = sentence.split(/[，,]/).filter((p) => len(p) >= 6 && len(p) <= 30);
  if (!commas.length) return sentence;
  return commas.reduce((a, b) => (len(b) > len(a) ? b : a));
}

const FRAGMENT_STOP = new Set(Array.from("，。！？；：、,.!?;:"));

/** The headline, unless it is a piece of the quote that stops mid-sentence: then a picked one. */
export function checkHeadline(headline: string, quote: string): string {
  const h = compactText(headline);
  const q = compactText(quote);
  const at = h ? q.indexOf(h) : -1;
  if (at >= 0) {
    const next = q.slice(at + h.length)[0];
    if (next !== undefined && !FRAGMENT_STOP.has(next)) return pickHeadline(quote);
  }
  return headline;
}

function bigrams(s: string): Set<string> {
  const cs = Array.from(s);
  const out = new Set<string>();
  for (let i = 0; i + 1 < cs.length; i++) out.add(cs[i] + cs[i + 1]);
  return out;
}

/** Both texts (compact) of at least 4 characters and sharing at least 2 character pairs. */
export function sharesBigrams(a: string, b: string): boolean {
  const ca = compactText(a);
  const cb = compactText(b);
  if (len(ca) < 4 || len(cb) < 4) return false;
  const other = bigrams(cb);
  let shared = 0;
  for (const g of bigrams(ca)) if (other.has(g)) shared++;
  return shared >= 2;
}

/** The paragraph's body when it adds reasoning to the quote; else "". */
export function pickInsightBody(body: string, quote: string, headline: string, used: string[] = []): string {
  const b = (body ?? "").trim();
  if (len(b) < 8) return "";
  const cb = compactText(b);
  if ([quote, headline, ...used].some((x) => compactText(x) === cb)) return "";
  if (!sharesBigrams(b, quote)) return "";
  return REASONING_WORDS.some((w) => b.includes(w)) ? b : "";
}
