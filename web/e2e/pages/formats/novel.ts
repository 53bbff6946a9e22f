// A deterministic generator of long Chinese novels for the layout tests and the benchmark.

const WORDS = (
  "我们 他们 今天 时候 已经 知道 因为 所以 但是 如果 一个 没有 什么 这样 那些 自己 起来 出去 回来 看见 " +
  "城市 山林 河流 道路 远方 故乡 少年 老人 母亲 父亲 朋友 敌人 剑客 书生 掌柜 客栈 马车 长街 月光 风雪 " +
  "慢慢 忽然 终于 仿佛 似乎 一直 立刻 渐渐 轻轻 静静 说道 笑了 点头 摇头 抬头 转身 沉默 叹气 想起 忘记 " +
  "天下 江湖 门派 秘籍 宝剑 书信 消息 约定 誓言 秘密 春天 夏夜 秋风 冬雪 清晨 黄昏 半夜 午后 时辰 日子"
).split(" ");
const LATIN = ["Quillmar", "2024", "iPhone", "OK", "Wi-Fi", "3.5", "AI"];
const PUNCT = ["，", "，", "，", "。", "、", "；", "！", "？", "：“", "”"];

/** A deterministic Chinese novel of about `chars` characters in `chapters` chapters, one paragraph a line. */
export function makeNovel(chars: number, chapters: number, seed = 7): string {
  let s = seed >>> 0;
  const rnd = (n: number) => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) % n);
  const perChapter = Math.floor(chars / chapters);
  const out: string[] = [];
  let total = 0;
  for (let c = 1; c <= chapters; c++) {
    const head = `第${c}章 ${WORDS[rnd(WORDS.length)]}${WORDS[rnd(WORDS.length)]}`;
    out.push(head, "");
    total += head.length;
    let inChapter = 0;
    while (inChapter < perChapter) {
      let p = "　　";
      const len = 60 + rnd(240);
      while (p.length < len) {
        p += rnd(40) === 0 ? LATIN[rnd(LATIN.length)] : WORDS[rnd(WORDS.length)];
        if (rnd(5) === 0) p += PUNCT[rnd(PUNCT.length)];
      }
      p += "。";
      out.push(p);
      inChapter += p.length;
    }
    total += inChapter;
    out.push("");
  }
  void total;
  return out.join("\n");
}
