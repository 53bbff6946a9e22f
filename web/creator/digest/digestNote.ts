// The AI note under a digest card's quote: written by the cloud model from the quote and the book's own
// material, then cleaned and checked strictly; a note that fails the checks is never shown.
import { cloudChat } from "../../ai/cloud";
import type { BookAssets } from "../assets/types";
import { bigramOverlap } from "../books/bigrams";
import { quoteKey } from "../platforms/poolMatch";
import { containsQuote } from "./noteSentence";

export const DIGEST_NOTE_FAILED = "解读未通过校验";

export const DIGEST_NOTE_PROMPT = [
  "你是中文读书博主，为「QUILLMAR 文摘卡」写金句下方的解读感悟。",
  "文风参照全国性大报每日文摘栏目：温暖、有情绪、有滋养感，一读就想摘抄转发。",
  "严格遵守：",
  "1. 第一句先说清这句金句字面上在说什么、触到了生活里的哪种处境，始终扣住金句，不跑题。",
  "2. 不复述金句原文，也不写「直到在书里看到一句话」这类叙事套话。",
  "3. 用「你」「我们」对读者说话，说的是真实的处境，不是空泛的道理。",
  "4. 打破一个常见的误解，揭示更深一层的道理（可用「我们总以为…其实…」「真正…从来不是…」「说到底…」这样的转折，但不要机械套用）。",
  "5. 温暖而有力量、可摘抄：善用排比、递进和短句，结尾落在一句有力的话上（愿我们…／说到底…／从今天起…）。",
  "6. 每句话都要具体，不喊口号：不写要努力、要坚强、加油、值得一读之类的话。",
  "7. 只用金句与给出的书中素材，不新增任何事实。",
  "8. 只输出解读感悟正文一段，110~180 字，不要标题、不要引号、不要 markdown、不要解释、不要分段。",
].join("\n");

const NOTE_MIN = 90;
const NOTE_MAX = 200;
const SLOGANS = ["值得一读", "要努力", "要坚强", "加油吧", "推荐大家"];

/** The book's material nearest the quote: three concepts, two reader scenes, two other quotes. */
export function digestMaterials(quote: string, assets: BookAssets | null | undefined): string[] {
  if (!assets) return [];
  const nearest = <T>(items: readonly T[], text: (item: T) => string, n: number) =>
    [...items].sort((a, b) => bigramOverlap(text(b), quote) - bigramOverlap(text(a), quote)).slice(0, n);
  return [
    ...nearest(assets.concepts, (c) => c.plain, 3).map((c) => `概念「${c.term}」：${c.plain}`),
    ...nearest(assets.scenes, (s) => s.text, 2).map((s) => `读者处境：${s.text}`),
    ...nearest(assets.quotes.filter((q) => q.text !== quote), (q) => q.text, 2).map((q) => `同书原句：${q.text}`),
  ].slice(0, 7);
}

export function digestNoteMessage(quote: string, bookTitle: string, assets: BookAssets | null | undefined): string {
  const materials = digestMaterials(quote, assets);
  let msg = `金句：${quote}\n书名：${bookTitle || "（未填）"}\n`;
  if (materials.length) msg += `\n书中素材（只可引用其中事实，不得新增）：\n${materials.join("\n")}\n`;
  return `${msg}\n请围绕上面这句金句，写一段 110~180 字的解读感悟，直接输出正文。`;
}

/** The model's text without fences, a leading label, outer quotation marks and line breaks. */
export function cleanDigestNote(text: string): string {
  return text
    .trim()
    .replace(/^```[A-Za-z]*\s*/, "")
    .replace(/\s*```$/, "")
    .trim()
    .replace(/^(?:解读感悟|文摘感悟|解读|感悟)\s*[:：]\s*/, "")
    .replace(/^[「『"“]+/, "")
    .replace(/[」』"”]+$/, "")
    .replace(/[\r\n]+/g, "")
    .trim();
}

/** Whether a cleaned note may stand under the quote. */
export function isValidDigestNote(note: string, quote: string): boolean {
  if (note.length < NOTE_MIN || note.length > NOTE_MAX) return false;
  if (note.includes("```") || note.startsWith("#") || note.startsWith("**")) return false;
  if (quoteKey(quote).length >= 10 && containsQuote(note, quote)) return false;
  if (SLOGANS.some((s) => note.includes(s))) return false;
  return bigramOverlap(note, quote) >= 2;
}

export async function writeDigestNote(quote: string, bookTitle: string, assets: BookAssets | null | undefined, signal?: AbortSignal): Promise<string> {
  const reply = await cloudChat(DIGEST_NOTE_PROMPT, digestNoteMessage(quote, bookTitle, assets), undefined, { maxTokens: 600, temperature: 0.85, signal });
  const note = cleanDigestNote(reply);
  if (!isValidDigestNote(note, quote)) throw new Error(DIGEST_NOTE_FAILED);
  return note;
}
