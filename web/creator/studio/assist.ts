// The model's help on the sheet: six title suggestions, and the rewrite of flagged words that have no
// replacement.
import { parseJsonArrayReply } from "../platforms";
import { ASSIST_MSG } from "./messages";
import type { StudioServices } from "./services";

type Model = Pick<StudioServices, "cloudChat" | "withXhsVoice" | "xhsTopicVoice">;

/** The suggestions of a reply: the strings of its JSON array, trimmed, unquoted, cut to 24, the first 6. */
export function parseTitleSuggestions(reply: string): string[] {
  return (parseJsonArrayReply(reply) ?? [])
    .filter((t): t is string => typeof t === "string" && t.trim() !== "")
    .map((t) =>
      t
        .trim()
        .replace(/^["「]/, "")
        .replace(/["」]$/, "")
        .slice(0, 24),
    )
    .slice(0, 6);
}

export async function suggestTitles(s: Model, body: string): Promise<string[]> {
  const system = s.withXhsVoice(`${s.xhsTopicVoice}\n你是小红书爆款标题写手。严格只输出一个 JSON 字符串数组，不要解释、不要 markdown 围栏。`);
  const user = `为下面这条读书笔记写 6 个标题，每个不超过 20 字。\n要求：有反常识或强冲突、带具体场景或数字；禁止极限词（最/第一/绝对）。\n\n正文：\n${body.slice(0, 700)}`;
  const titles = parseTitleSuggestions(await s.cloudChat(system, user, { maxTokens: 500, temperature: 0.9 }));
  if (!titles.length) throw new Error(ASSIST_MSG.noTitles);
  return titles;
}

export const REWRITE_SYSTEM =
  "你是中文文案合规编辑。把给定文案里可能违规/易限流的表述改写到合规，必须保留原意、全部事实和核心观点，不得新增事实，不得删掉金句。只输出改写后的正文全文，不要解释、不要 markdown 围栏。";

/** The body rewritten around the words; fails on an empty answer. */
export async function rewriteFlagged(s: Pick<StudioServices, "cloudChat">, words: string[], title: string, body: string): Promise<string> {
  const user = `需要处理的敏感表述：${words.join("、")}\n\n标题：${title}\n\n正文：\n${body}`;
  const reply = await s.cloudChat(REWRITE_SYSTEM, user, { maxTokens: 2800, temperature: 0.4 });
  const text = reply
    .replace(/^\s*```[^\n]*\n/, "")
    .replace(/\n?```\s*$/, "")
    .trim();
  if (!text) throw new Error(ASSIST_MSG.rewriteEmpty);
  return text;
}
