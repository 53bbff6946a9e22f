// Whether a turn of thought answers its pain, and where to find a better one in the book's material when
// it does not: a turn must share words with the pain, or the card shows the pain alone.
import type { BookAssets } from "../assets/types";
import { plainBigrams, sharedCount } from "./bigrams";
import { splitPainTurn } from "./splitPainTurn";

const SHIFT_WORDS = ["暴富", "一夜", "风口", "追涨", "杀跌", "贪婪", "恐惧", "心态", "情绪", "预期", "运气", "仓位", "估值", "择时", "杠杆", "牛市", "熊市", "翻倍", "赚快钱", "慢慢变富", "复利", "耐心", "拿住", "频繁交易"];
const TURNING_WORDS = ["其实", "不是", "而是", "真正", "只有", "才是", "关键", "本质", "应该", "别", "不要", "与其", "反而"];
const OPENER = /^(?:你是不是也这样|你有没有过|你有没有|你是不是|你是否)[：:，,]?/;

const codePoints = (s: string) => Array.from(s).length;
const hasAny = (s: string, words: string[]) => words.some((w) => s.includes(w));

/** Whether the turn is about the pain, and how many plain bigrams they share. */
export function checkTurnFits(pain: string, turn: string): { ok: boolean; overlap: number } {
  const p = (pain ?? "").trim().replace(OPENER, "").trim();
  const t = (turn ?? "").trim();
  if (!p || !t || codePoints(t) < 6) return { ok: false, overlap: 0 };
  const pb = plainBigrams(p);
  const tb = plainBigrams(t);
  const overlap = sharedCount(pb, tb);
  if (overlap === 0) return { ok: false, overlap };
  if (overlap === 1 && hasAny(t, SHIFT_WORDS) && !hasAny(p, SHIFT_WORDS)) return { ok: false, overlap };
  if (overlap === 1 && overlap / Math.max(1, Math.min(pb.size, tb.size)) < 0.035) return { ok: false, overlap };
  return { ok: true, overlap };
}

const CLAUSE_TAIL = /[，、,；;：:\s]+$/;

/** The text within `limit` code points, cut after whole clauses when it is longer. */
export function clipAtClause(text: string, limit: number): string {
  const t = (text ?? "").replace(/(?:…|\.\.\.|···)+$/, "").trim();
  if (codePoints(t) <= limit) return t.replace(CLAUSE_TAIL, "");
  const pieces = t.match(/[^。！？；;，,]*[。！？；;，,]|[^。！？；;，,]+$/g) ?? [t];
  let out = "";
  for (const piece of pieces) {
    if (codePoints(out + piece) > limit) break;
    out += piece;
  }
  if (!out) out = Array.from(t).slice(0, limit).join("");
  return out.replace(CLAUSE_TAIL, "");
}

/** The best sentence of the material that answers the pain, or empty. */
export function findTurnInMaterials(assets: BookAssets | null | undefined, pain: string, chapter: string): string {
  if (!assets || !(pain ?? "").trim()) return "";
  const same = (c: string) => !!chapter && c === chapter;
  const candidates: [string, number][] = [
    ...assets.quotes.map((q): [string, number] => [q.text, same(q.chapter) ? 30 : 0]),
    ...assets.methods.flatMap((m): [string, number][] => [[m.action, same(m.chapter) ? 26 : 2], ...m.steps.map((s): [string, number] => [s, same(m.chapter) ? 20 : 0])]),
    ...assets.concepts.map((c): [string, number] => [c.plain, same(c.chapter) ? 14 : 0]),
    [assets.coordinate.thesis, 4],
  ];
  let best = "";
  let bestScore = -Infinity;
  for (const [raw, base] of candidates) {
    const text = (raw ?? "").trim();
    if (text.length < 8 || text.length > 80) continue;
    const fit = checkTurnFits(pain, text);
    if (!fit.ok || fit.overlap < 2) continue;
    const score = base + 3 * fit.overlap + (hasAny(text, TURNING_WORDS) ? 3 : 0) + (text.length <= 40 ? 2 : 0);
    if (score > bestScore) [best, bestScore] = [text, score];
  }
  return best ? clipAtClause(best, 54) : "";
}

/** The turn a pain card shows: the scene's own when it fits, else one from the material, else none. */
export function resolveTurn(assets: BookAssets | null | undefined, scene: { text: string; turn?: string; chapter?: string }): string {
  const own = (scene.turn ?? "").trim();
  const { pain, turn } = own ? { pain: scene.text, turn: own } : splitPainTurn(scene.text);
  if (turn && checkTurnFits(pain, turn).ok) return turn;
  const found = findTurnInMaterials(assets, pain, scene.chapter ?? "");
  return found && checkTurnFits(pain, found).ok ? found : "";
}
