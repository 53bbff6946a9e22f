// The long-text prompt for 公众号, 知乎, 头条 and 简书: a Markdown article in four sections, kept inside the
// platform's body limit.
import type { CopyRequest } from "../platforms/types";
import { categoryFlavour, NO_INVENTION, promptLines, quotePoolSection, styleSuffix, topicLine } from "./shared";

/** What the article rows fall back to when no limit is passed. */
const ARTICLE_BODY_MAX = 1500;

export function buildArticlePrompt(req: CopyRequest): string {
  const { topic } = req;
  const max = req.bodyMax ?? ARTICLE_BODY_MAX;
  return promptLines(
    `你是${req.persona}。为《${req.bookTitle}》写一篇系列长文的第 ${req.index}/${req.total} 篇，可直接粘贴发布。`,
    topicLine(topic, ["本条主题", "主打概念", "适合人群"]),
    topic.title && `标题方向（可润色）：${topic.title}`,
    quotePoolSection(req.quotes, req.brief),
    `【行文风格】${req.style}`,
    "【结构（输出 Markdown，层级清晰）】",
    "1. 第一行是一级标题（# 开头），不超过 30 字，不做标题党。",
    "2. 标题下用一句话导语，放在引用块（> 开头）里。",
    "3. ## 一、现象／问题（镜像）：2～3 段，写读者熟悉的处境，让人一眼认出自己。",
    "4. ## 二、书里怎么讲（核心观点）：用书里自己的概念、论证或数据，关键原句放进引用块。",
    topic.method
      ? `5. ## 三、可以怎么做：把「${topic.method}」展开成 2～3 条「-」列表项，每条能马上照做。`
      : "5. ## 三、延伸思考：顺着书里的观点往前推一步，给读者一个新的看问题的角度。",
    "6. ## 四、写在最后：一句耐人寻味的收尾，不要求点赞、关注、转发。",
    "【硬性要求】",
    `· 正文严格控制在 ${max - 30} 字以内（平台硬上限 ${max} 字，超出会被截断）；写成完整、自然收尾的文章，既不超限也不写到一半断掉。`,
    "· 段落要短；引用原句用「」并注明出处（章节）。",
    categoryFlavour(req.category),
    "· 标签 3-6 个，不带 # 号。",
    NO_INVENTION,
    "严格只输出一个 JSON 对象（不要解释、不要 markdown 围栏）：",
    '{"title":"…","body":"...（Markdown 正文）","tags":["…"],"usedQuotes":["正文引用的金句池原句"]}',
    styleSuffix(req.styleProfile),
  );
}
