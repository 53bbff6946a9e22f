// The short-text prompt for 微博 and 豆瓣: one post inside the platform's limit, led by a pool sentence.
import type { CopyRequest } from "../platforms/types";
import { ANY_READER, categoryFlavour, NO_INVENTION, promptLines, quotePoolSection, styleSuffix } from "./shared";

/** What the micro rows fall back to when no limit is passed. */
const MICRO_BODY_MAX = 220;

export function buildMicroPrompt(req: CopyRequest): string {
  const { topic } = req;
  const max = req.bodyMax ?? MICRO_BODY_MAX;
  return promptLines(
    `你是${req.persona}。为《${req.bookTitle}》写一条短文（第 ${req.index}/${req.total} 条），发出来就有互动。`,
    `本条角度：${topic.angle}；适合人群：${topic.forWhom || ANY_READER}。`,
    quotePoolSection(req.quotes, req.brief),
    "【要求】",
    `· 正文控制在 ${max - 10} 字以内（平台硬上限 ${max} 字），完整、自然收尾，不写到一半断掉。`,
    "· 至少一句金句池原句用「」包住，放在显眼的位置。",
    "· 结尾一个不超过 30 字的提问或俏皮话，引人接话。",
    "· 标签 2-4 个，不带 # 号。",
    categoryFlavour(req.category),
    NO_INVENTION,
    "严格只输出一个 JSON 对象（不要解释、不要 markdown 围栏）：",
    '{"title":"（可空字符串）","body":"…","tags":["…"],"usedQuotes":["正文引用的金句池原句"]}',
    styleSuffix(req.style),
  );
}
