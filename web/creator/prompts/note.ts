// The 小红书 note prompt: an eight-part first-person note on a fixed title, with its image texts (three
// argument cards and a digest card) written in the same reply.
import type { CopyRequest } from "../platforms/types";
import { CARD_SEED_BLOCK, XHS_EMPATHY_SHORT, XHS_VOICE_SHORT } from "./blocks";
import { cardSeedShape, categoryFlavour, DEFAULT_READER, NO_INVENTION, promptLines, quotePoolSection, styleSuffix, topicLine } from "./shared";

/** 小红书 title limit, which the given title is compressed to only when it runs over. */
const NOTE_TITLE_MAX = 20;

export function methodStep(method: string): string {
  return method
    ? `6. 「普通人到底怎么破局？」——给 2～3 条 👉 行动，把「${method}」展开成马上能做的动作。`
    : "6. 「普通人到底怎么破局？」——给 2～3 条 👉 行动，只用书里明确给出的做法；书里没有明确方法，这一段整段跳过。";
}

export function buildNotePrompt(req: CopyRequest): string {
  const { topic } = req;
  const reader = topic.forWhom || DEFAULT_READER;
  return promptLines(
    `你是${req.persona}。为《${req.bookTitle}》写系列笔记的第 ${req.index}/${req.total} 条，可直接发布。`,
    topicLine(topic),
    topic.title && `【本条标题 · 必须逐字使用，不得另起】${topic.title}`,
    quotePoolSection(req.quotes, req.brief),
    req.doubt && `【反常识弹药（来自「值得质疑」）】${req.doubt}`,
    "【八段情绪共鸣结构（顺序输出，段落之间空一行；像闺蜜夜话，不像读书报告）】",
    `1. 标题：逐字使用上面给定的标题；只有超过 ${NOTE_TITLE_MAX} 字时才压缩，意思不变。`,
    req.doubt
      ? "2. 第一人称开场：「以前我总信 X」→「直到在书里看到一句话：」→ 金句池里的一句原句单独成段。X 就是书里推翻的那个观念，用上面的反常识弹药来写。"
      : "2. 第一人称开场：「以前我总信 X」→「直到在书里看到一句话：」→ 金句池里的一句原句单独成段。",
    "3. 「原来，……」——先点出书里的原名，再「说白了，就是……」翻译成人话。",
    "4. 「你以为……？不，……」——把读者拉进来，戳破一个常见误解。",
    "5. 「但书里最戳破我的一句话是：」——把最有力的一句金句池原句单独放大。",
    methodStep(topic.method),
    `7. 身份结尾：「如果你也是那个${reader}……」，接一个扎心的提问。`,
    "8. 标签：3-6 个，不带 # 号；其中一个必须是 QUILLMAR读书笔记（品牌标签，原样写）。",
    "【硬性要求】",
    "· 正文围绕给定标题展开，主题不跑偏，不换成书里的另一个概念。",
    "· 正文 350-520 字（超过 520 字完读率会掉，宁可少写）；每段不超过 2 句、段间空行；emoji 全文不超过 6 个。",
    "· 前三行必须是具体场景：谁、在哪、在做什么、卡在哪；第 4 行起才下结论。",
    "· 禁用批注腔：隐含前提、作者假设、本书认为、本章、论证、以偏概全。",
    categoryFlavour(req.category),
    "· 引用只用金句池原句，用「」逐字包住；转述句不得当原句。",
    NO_INVENTION,
    "· 不写读书报告式的总结段。",
    "· 每个 👉 行动以动词开头，能马上照做。",
    "· 允许「评论区聊聊」；禁止点赞、关注、收藏之类的诱导，禁止任何站外联系方式。",
    XHS_VOICE_SHORT,
    XHS_EMPATHY_SHORT,
    CARD_SEED_BLOCK,
    "【配图文字：一次写完，别让程序再猜】",
    "· cards：3 张论点卡，都围绕标题的观点，一张一个论据、互不重复。headline 是 8-14 字的完整句子；quote 从金句池逐字复制（三张用三句不同的原句）；note 25-45 字大白话，不照抄 quote。",
    "· digest：1 张文摘卡。quote 从金句池逐字复制（可与某张卡相同）；note 110-180 字，先接住读者的处境，再往深一层转，不重复 quote。",
    "严格只输出一个 JSON 对象（不要解释、不要 markdown 围栏）：",
    `{"title":"…","body":"…","tags":["…"],"usedQuotes":["正文引用的金句池原句"],"cards":[{"headline":"…","quote":"…","note":"…"}],"digest":{"quote":"…","note":"…"},${cardSeedShape(["…", "…", "…"])}}`,
    styleSuffix(req.style),
  );
}
