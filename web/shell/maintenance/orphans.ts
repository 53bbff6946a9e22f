// Records left behind by books taken off the shelf: counted, and removed after the user confirms.

export interface OrphanCounts {
  orphanMarks: number;
  orphanBookmarks: number;
  orphanProgress: number;
  orphanCards: number;
}

interface ByBook {
  bookId: string;
}

/** What the cleanup needs of the repository. */
export interface OrphanStore {
  bookIds(): string[];
  allMarks(): ByBook[];
  allBookmarks(): ByBook[];
  allProgress(): ByBook[];
  allCards(): ByBook[];
  /** Each replaces the whole table with the given records (kept records unchanged). */
  saveMarks(list: ByBook[]): void;
  setBookmarks(list: ByBook[]): void;
  replaceProgress(list: ByBook[]): void;
  replaceCards(list: ByBook[]): void;
}

export interface OrphanUi {
  alert(text: string): void;
  confirm(text: string): boolean | Promise<boolean>;
}

const browserUi: OrphanUi = {
  alert: (t) => window.alert(t),
  confirm: (t) => window.confirm(t),
};

function split<T extends ByBook>(list: T[], listed: Set<string>) {
  const kept = list.filter((r) => listed.has(r.bookId));
  return { kept, orphans: Math.max(0, list.length - kept.length) };
}

export function countOrphans(store: OrphanStore): OrphanCounts {
  const listed = new Set(store.bookIds());
  return {
    orphanMarks: split(store.allMarks(), listed).orphans,
    orphanBookmarks: split(store.allBookmarks(), listed).orphans,
    orphanProgress: split(store.allProgress(), listed).orphans,
    orphanCards: split(store.allCards(), listed).orphans,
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
export async function cleanupOrphans(store: OrphanStore, ui: OrphanUi = browserUi): Promise<number> {
  const counts = countOrphans(store);
  const total = orphanTotal(counts);
  if (total === 0) {
    ui.alert("没有发现无效数据，无需清理。");
    return 0;
  }
  if (!(await ui.confirm(cleanupConfirmText(counts)))) return 0;
  const listed = new Set(store.bookIds());
  if (counts.orphanMarks) store.saveMarks(split(store.allMarks(), listed).kept);
  if (counts.orphanBookmarks) store.setBookmarks(split(store.allBookmarks(), listed).kept);
  if (counts.orphanProgress) store.replaceProgress(split(store.allProgress(), listed).kept);
  if (counts.orphanCards) store.replaceCards(split(store.allCards(), listed).kept);
  return total;
}
