// Records left behind by books taken off the shelf (removing a book keeps its marks, bookmarks, progress
// and cards): counted, and removed after the user confirms.
import { repo as pageRepo, type Repo } from "../../store";

export interface OrphanCounts {
  orphanMarks: number;
  orphanBookmarks: number;
  orphanProgress: number;
  orphanCards: number;
}

export type OrphanRepo = Pick<
  Repo,
  | "listBooks"
  | "listMarks"
  | "countMarks"
  | "saveMarks"
  | "listBookmarks"
  | "countBookmarks"
  | "setBookmarks"
  | "listProgress"
  | "getProgress"
  | "replaceProgress"
  | "listCards"
  | "replaceCards"
>;

export interface OrphanUi {
  alert(text: string): void;
  confirm(text: string): boolean | Promise<boolean>;
}

const browserUi: OrphanUi = {
  alert: (t) => window.alert(t),
  confirm: (t) => window.confirm(t),
};

/** Each kind's records that belong to listed books. */
function keptRecords(repo: OrphanRepo) {
  const ids = repo.listBooks().map((b) => b.id);
  return {
    marks: ids.flatMap((id) => repo.listMarks(id)),
    bookmarks: ids.flatMap((id) => repo.listBookmarks(id)),
    progress: ids.flatMap((id) => repo.getProgress(id) ?? []),
    cards: ids.flatMap((id) => repo.listCards(id)),
  };
}

export function countOrphans(repo: OrphanRepo = pageRepo): OrphanCounts {
  const kept = keptRecords(repo);
  return {
    orphanMarks: Math.max(0, repo.countMarks() - kept.marks.length),
    orphanBookmarks: Math.max(0, repo.countBookmarks() - kept.bookmarks.length),
    orphanProgress: Math.max(0, repo.listProgress().length - kept.progress.length),
    orphanCards: Math.max(0, repo.listCards().length - kept.cards.length),
  };
}

export function orphanTotal(c: OrphanCounts): number {
  return c.orphanMarks + c.orphanBookmarks + c.orphanProgress + c.orphanCards;
}

export function cleanupConfirmText(c: OrphanCounts): string {
  return [
    "将清理以下「已删除书籍的残留数据」：",
    `  · 标注 ${c.orphanMarks} 条`,
    `  · 书签 ${c.orphanBookmarks} 条`,
    `  · 阅读进度 ${c.orphanProgress} 条`,
    `  · 复习卡片 ${c.orphanCards} 张`,
    "",
    `共${orphanTotal(c)} 项。正在阅读的书籍数据不会被删除。`,
    "确定继续？",
  ].join("\n");
}

/** Counts, asks, removes; returns the number of records removed (0 when nothing was done). */
export async function cleanupOrphans(repo: OrphanRepo = pageRepo, ui: OrphanUi = browserUi): Promise<number> {
  const counts = countOrphans(repo);
  const total = orphanTotal(counts);
  if (total === 0) {
    ui.alert("没有发现无效数据，无需清理。");
    return 0;
  }
  if (!(await ui.confirm(cleanupConfirmText(counts)))) return 0;
  const kept = keptRecords(repo);
  repo.saveMarks(kept.marks);
  repo.setBookmarks(kept.bookmarks);
  repo.replaceProgress(kept.progress);
  repo.replaceCards(kept.cards);
  return total;
}
