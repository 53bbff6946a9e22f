// Proposed features and the user's votes on them, kept on this device. A missing or broken list is
// replaced by the five built-in proposals (earlier votes are then lost).
import { defaultStorage, readJson, writeJson } from "../../store/localKeys";

export const PROPOSALS_KEY = "qm.feedback.proposals";

export interface Proposal {
  id: string;
  title: string;
  detail: string;
  votes: number;
  votedByMe: boolean;
  createdAt: number;
}

const SEED: [id: string, title: string, detail: string, votes: number][] = [
  ["p-1", "书城支持按题材/热度筛选", "现在只能按分类浏览，希望能多维筛选。", 128],
  ["p-2", "划线支持导出为 Anki 卡片", "把标注一键转成记忆卡，双向学习。", 96],
  ["p-3", "跨设备云同步书架", "手机和电脑之间同步进度与笔记。", 210],
  ["p-4", "仿真翻页动画与卷页阴影", "更接近纸质书的翻页手感。", 74],
  ["p-5", "阅读器支持竖排与繁体转换", "部分日文/繁体书需要。", 41],
];

export function defaultProposals(): Proposal[] {
  return SEED.map(([id, title, detail, votes]) => ({ id, title, detail, votes, votedByMe: false, createdAt: 0 }));
}

/** The kept proposals; the built-in ones are written first when none are kept. */
export function listProposals(): Proposal[] {
  const kept = readJson(defaultStorage(), PROPOSALS_KEY);
  if (Array.isArray(kept) && kept.length > 0) return kept as Proposal[];
  const seeded = defaultProposals();
  writeJson(defaultStorage(), PROPOSALS_KEY, seeded);
  return seeded;
}

/** Casts or withdraws the user's vote on one proposal; the count never goes below 0. */
export function voteProposal(id: string): Proposal[] {
  const list = listProposals().map((p) => {
    if (p.id !== id) return p;
    const voted = !p.votedByMe;
    return { ...p, votedByMe: voted, votes: Math.max(0, p.votes + (voted ? 1 : -1)) };
  });
  writeJson(defaultStorage(), PROPOSALS_KEY, list);
  return list;
}

/** Most votes first; of equal counts, the older proposal first. */
export function sortProposals(list: Proposal[]): Proposal[] {
  return [...list].sort((a, b) => b.votes - a.votes || a.createdAt - b.createdAt);
}
