// A small quote pool shared by the platform tests.
import type { PoolQuote } from "../assets/types";

export const pq = (text: string, chapterNo = 1, verbatim = true): PoolQuote => ({ text, chapter: `第 ${chapterNo} 章`, chapterNo, verbatim });

export const POOL: PoolQuote[] = [
  pq("拖延不是懒，是害怕做不好。", 1),
  pq("你越想控制结果，越容易失去行动的勇气", 2),
  pq("真正的自律，是在不想做的时候也能开始。", 3),
];
