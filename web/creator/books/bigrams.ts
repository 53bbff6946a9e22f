// The content-bigram measure: how much two texts share, counted in adjacent character pairs that are not
// function words.

export const STOP_BIGRAMS: ReadonlySet<string> = new Set(
  (
    "自己 的人 一个 这个 那个 什么 就是 不是 可以 没有 我们 他们 你们 因为 所以 但是 如果 已经 还是 这样 那样 这些 那些 一种 一样 " +
    "时候 东西 事情 问题 地方 方式 感觉 觉得 知道 看到 听到 起来 出来 过来 下去 一下 一点 其实 然后 于是 而且 或者 以及 对于 关于 " +
    "通过 进行 成为 需要 应该 可能 真的 非常 特别 一直 总是 开始 结束 很多 更多 所有 里面 外面 上面 下面 之间 之后 之前 现在 以后 " +
    "以前 这里 那里 哪里 的话 来说 而言 为什 明明 以为 一句 这种 那种 一次 两种 三种 多少"
  ).split(" "),
);

const NOT_CONTENT = /[\s\p{P}\p{S}]/gu;

/** The adjacent pairs of a character list, those in `skip` left out. */
export function pairSet(chars: readonly string[], skip?: ReadonlySet<string>): Set<string> {
  const out = new Set<string>();
  for (let i = 0; i + 1 < chars.length; i++) {
    const pair = chars[i] + chars[i + 1];
    if (!skip?.has(pair)) out.add(pair);
  }
  return out;
}

/** How many pairs of `b` are also in `a`. */
export function pairOverlap(a: ReadonlySet<string>, b: ReadonlySet<string>): number {
  let n = 0;
  for (const pair of b) if (a.has(pair)) n++;
  return n;
}

/** Adjacent code-point pairs of the text without whitespace, punctuation and symbols, stop pairs left out. */
export function contentBigrams(text: string): Set<string> {
  return pairSet(Array.from(text.replace(NOT_CONTENT, "")), STOP_BIGRAMS);
}

/** How many content bigrams of `b` also occur in `a`. */
export function bigramOverlap(a: string, b: string): number {
  return pairOverlap(contentBigrams(a), contentBigrams(b));
}
