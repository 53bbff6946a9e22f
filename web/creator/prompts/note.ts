// The 小红书 note prompts: an eight-part first-person note, either one post of a planned series with its
// image texts (three argument cards and a digest card) or a post of the quick studio with its card seed.
import type { PoolQuote } from "../assets/types";
import { categoryLabel } from "../books/categories";
import type { CopyRequest, TopicBrief } from "../platforms/types";
import { CARD_SEED_BLOCK, XHS_EMPATHY_SHORT, XHS_VOICE_SHORT } from "./blocks";
import { cardSeedShape, categoryFlavour, DEFAULT_READER, NO_INVENTION, numberedPool, promptLines, quotePoolSection, styleSuffix, topicLine } from "./shared";

/** 小红书 title limit. */
const NOTE_TITLE_MAX = 20;
export const QUICK_PERSONA = "小红书爆款读书博主";

export function methodStep(method: string): string {
  return method
    ? `6. 「普通人到底怎么破局？」——给 2～3 条 👉 行动，把「${method}」展开成马上能做的动作。`
    : "6. 「普通人到底怎么破局？」——给 2～3 条 👉 行动，只用书里明确给出的做法；书里没有明确方法，这一段整段跳过。";
}

/** What sets the series note and the quick studio's note apart. */
interface NoteVariant {
  titleLine: string | null;
  poolLines: string;
  titleStep: string;
  tagStep: string;
  lengthRule: string;
  flavour: string;
  doubt?: string;
  tail: (string | null)[];
}

function notePrompt(head: string, topic: TopicBrief, v: NoteVariant): string {
  const reader = topic.forWhom || DEFAULT_READER;
  return promptLines(
    head,
    topicLine(topic),
    v.titleLine,
    v.poolLines,
    v.doubt && `【反常识弹药（来自「值得质疑」）】${v.doubt}`,
    "【八段情绪共鸣结构（顺序输出，段落之间空一行；像闺蜜夜话，不像读书报告）】",
    v.titleStep,
    v.doubt
      ? "2. 第一人称开场：「以前我总信 X」→「直到在书里看到一句话：」→ 金句池里的一句原句单独成段。X 就是书里推翻的那个观念，用上面的反常识弹药来写。"
      : "2. 第一人称开场：「以前我总信 X」→「直到在书里看到一句话：」→ 金句池里的一句原句单独成段。",
    "3. 「原来，……」——先点出书里的原名，再「说白了，就是……」翻译成人话。",
    "4. 「你以为……？不，……」——把读者拉进来，戳破一个常见误解。",
    "5. 「但书里最戳破我的一句话是：」——把最有力的一句金句池原句单独放大。",
    methodStep(topic.method),
    `7. 身份结尾：「如果你也是那个${reader}……」，接一个扎心的提问。`,
    v.tagStep,
    "【硬性要求】",
    "· 正文围绕标题展开，主题不跑偏，不换成书里的另一个概念。",
    v.lengthRule,
    "· 前三行必须是具体场景：谁、在哪、在做什么、卡在哪；第 4 行起才下结论。",
    "· 禁用批注腔：隐含前提、作者假设、本书认为、本章、论证、以偏概全。",
    v.flavour,
    "· 引用只用金句池原句，用「」逐字包住；转述句不得当原句。",
    NO_INVENTION,
    "· 不写读书报告式的总结段。",
    "· 每个 👉 行动以动词开头，能马上照做。",
    "· 允许「评论区聊聊」；禁止点赞、关注、收藏之类的诱导，禁止任何站外联系方式。",
    XHS_VOICE_SHORT,
    XHS_EMPATHY_SHORT,
    CARD_SEED_BLOCK,
    ...v.tail,
  );
}

const JSON_ONLY = "严格只输出一个 JSON 对象（不要解释、不要 markdown 围栏）：";
const QUICK_CONTRACT = (steps: string[]) => `{"title":"…","body":"…","tags":["…"],"usedQuotes":["正文引用的金句池原句"],${cardSeedShape(steps)}}`;

export function buildNotePrompt(req: CopyRequest): string {
  const { topic } = req;
  return notePrompt(`你是${req.persona}。为《${req.bookTitle}》写系列笔记的第 ${req.index}/${req.total} 条，可直接发布。`, topic, {
    titleLine: topic.title ? `【本条标题 · 必须逐字使用，不得另起】${topic.title}` : null,
    poolLines: quotePoolSection(req.quotes, req.brief),
    doubt: req.doubt,
    titleStep: `1. 标题：逐字使用上面给定的标题；只有超过 ${NOTE_TITLE_MAX} 字时才压缩，意思不变。`,
    tagStep: "8. 标签：3-6 个，不带 # 号；其中一个必须是 QUILLMAR读书笔记（品牌标签，原样写）。",
    lengthRule: "· 正文 350-520 字（超过 520 字完读率会掉，宁可少写）；每段不超过 2 句、段间空行；emoji 全文不超过 6 个。",
    flavour: categoryFlavour(req.category),
    tail: [
      "【配图文字：一次写完，别让程序再猜】",
      "· cards：3 张论点卡，都围绕标题的观点，一张一个论据、互不重复。headline 是 8-14 字的完整句子；quote 从金句池逐字复制（三张用三句不同的原句）；note 25-45 字大白话，不照抄 quote。",
      "· digest：1 张文摘卡。quote 从金句池逐字复制（可与某张卡相同）；note 110-180 字，先接住读者的处境，再往深一层转，不重复 quote。",
      JSON_ONLY,
      `{"title":"…","body":"…","tags":["…"],"usedQuotes":["正文引用的金句池原句"],"cards":[{"headline":"…","quote":"…","note":"…"}],"digest":{"quote":"…","note":"…"},${cardSeedShape(["…", "…", "…"])}}`,
      styleSuffix(req.style),
    ],
  });
}

/** One post of the quick studio's series: a title direction, no image texts, a card seed, no style. */
export function buildQuickNotePrompt(
  bookTitle: string,
  topic: TopicBrief,
  pool: readonly PoolQuote[],
  brief: string,
  category: string | undefined,
  index: number,
  total: number,
): string {
  return notePrompt(`你是${QUICK_PERSONA}。为《${bookTitle}》写系列笔记的第 ${index}/${total} 条，可直接发布。`, topic, {
    titleLine: topic.title ? `标题方向（可润色但保持钩子）：${topic.title}` : null,
    poolLines: promptLines(
      "【金句池】",
      ...numberedPool(pool, "（转述，引用时要改写成自己的话，不要当原句）"),
      "【全书要点（只作背景，禁止引入其中没有的事实）】",
      brief,
    ),
    titleStep: `1. 标题：不超过 ${NOTE_TITLE_MAX} 字，带钩子。`,
    tagStep: "8. 标签：3-6 个，不带 # 号；不要加品牌标签。",
    lengthRule: "· 正文 300-700 字；每段不超过 2 句、段间空行；emoji 全文不超过 6 个。",
    flavour: `· category 取材倾向：${categoryLabel(category)}——钩子与金句的口味按这个类型的读者来。`,
    tail: [JSON_ONLY, QUICK_CONTRACT(["动作1", "动作2", "动作3"])],
  });
}

/** One post without a planned topic. */
export function buildQuickOneShotPrompt(bookTitle: string, pool: readonly PoolQuote[], brief: string): string {
  return promptLines(
    `你是${QUICK_PERSONA}。基于《${bookTitle}》的拆解要点，写一篇可直接发布的读书笔记图文。`,
    "【可用金句（必须原样引用其中若干条作为正文主体）】",
    ...pool.map((q, i) => `${i + 1}. 【${q.chapter}】${q.text}`),
    "【章节要点（只作背景参考，禁止引入其中没有的事实）】",
    brief,
    "【硬性要求 · 八段情绪共鸣结构】",
    `1. 标题不超过 ${NOTE_TITLE_MAX} 字，带钩子。`,
    "2. 第一人称开场：「以前我总信 X」→「直到在书里看到一句话：」→ 原句单独成段。",
    "3. 正文至少用「」原样引用 3 句可用金句，其中一句单独放大。",
    "4. 至少一次「你以为……？不，……」，并用「书里管这叫「XX」」点出书中概念。",
    "5. 「普通人到底怎么破局？」后给 2～3 条 👉 行动；书里没有明确方法就跳过。",
    "6. 正文 300-800 字，每段不超过 2 句，emoji 不超过 8 个；以「如果你也是那个……」的身份提问结尾。",
    "7. 标签 3-6 个，不带 # 号，优先与本书相关的标签和读书笔记类标签。",
    "8. 不编造事实，不用绝对化用语，不写点赞、关注、收藏诱导。",
    XHS_VOICE_SHORT,
    XHS_EMPATHY_SHORT,
    CARD_SEED_BLOCK,
    "严格只输出一个 JSON（对象），不要任何解释文字，不要 markdown 代码块标记：",
    QUICK_CONTRACT(["动作1", "动作2"]),
  );
}
