// The 抖音 spoken-script prompt: shooting cues in [镜头], reading cues in （）, at most a minute of words.
import type { CopyRequest } from "../platforms/types";
import { categoryFlavour, NO_INVENTION, promptLines, quotePoolSection, styleSuffix, topicLine } from "./shared";

export function buildScriptPrompt(req: CopyRequest): string {
  const { topic } = req;
  return promptLines(
    `你是${req.persona}。为《${req.bookTitle}》写一条抖音口播脚本（第 ${req.index}/${req.total} 条），照着念就能拍。`,
    topicLine(topic),
    quotePoolSection(req.quotes, req.brief),
    "【结构（用 [镜头] 标拍摄提示，用（语气）标读法，正文是你要念的词）】",
    "1. [镜头] 手持书 / 书桌特写，前 3 秒抛钩子",
    req.doubt
      ? `2. 钩子（≤15 秒）：用反常识公式「大众都以为 X → 这本书恰恰推翻了 X → 其实真相是 Y」，素材来自：${req.doubt}`
      : "2. 钩子（≤15 秒）：用第二人称「你是不是……」戳中一个痛点。",
    `3. 正文（30～60 秒）：用书里的一个概念或一句原句讲透它，原句用「」包住；${topic.method ? "给 1 个马上能做的动作。" : "给 1 个思考角度。"}`,
    "4. [镜头] 切近景，看镜头",
    "5. 结尾（≤10 秒）：以「评论区说说你的看法」收住。",
    "【硬性要求】",
    "· 全文念完不超过 60 秒；口语短句，该停顿的地方停顿。",
    categoryFlavour(req.category),
    "· 至少引用一句金句池原句。",
    "· 标签 3-6 个，不带 # 号。",
    NO_INVENTION,
    "严格只输出一个 JSON 对象（不要解释、不要 markdown 围栏）：",
    '{"title":"（视频标题 ≤20 字）","body":"...（含 [镜头] 与（语气）提示的口播稿）","tags":["…"],"usedQuotes":["正文引用的金句池原句"]}',
    styleSuffix(req.style),
  );
}
