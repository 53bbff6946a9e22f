// Keeping book covers out of the database image. The cache holds each cover as its data URL; a flush that
// writes the books table first stores the covers it has not stored yet (one transaction), and the rows then
// hold their references. A cover that cannot be stored stays in its row as before, so nothing is lost; the
// next page life tries again. Records of books that are gone, or whose cover changed, are removed once a save
// without them has landed; opening a space removes records that no saved row refers to.
import { coverRef, isCoverRef, isInlineCover, type CoverRecord } from "./coverStore";
import type { BookMeta } from "./records";
import { booksCodec } from "./rows";
import type { StoreState } from "./state";
import type { RowValues } from "./tableDiff";

const COVER_AT = booksCodec.columns.indexOf("cover");

/** What a book's cover cell is written as: the stored record's reference once that record is stored. */
function coverCell(s: StoreState, b: BookMeta, cover: unknown): unknown {
  if (isInlineCover(cover)) {
    const known = s.covers.stored.get(b.id);
    return known && known.url === cover ? known.ref : cover;
  }
  // a cover that could not be read back keeps its reference until the book gets another cover
  if (cover === null) return s.covers.unread.get(b.id) ?? null;
  return cover;
}

/**
 * The row a book is written as: its cover as the stored record's reference once that record is stored. The
 * row is kept by record object (a list the caller replaced forgets them), so a flush converts only new
 * records; a kept row whose cover cell no longer fits (the cover stored since) is made again.
 */
export function bookRow(s: StoreState, b: BookMeta): RowValues {
  const known = (s.rowsOf.books ??= new WeakMap());
  const kept = known.get(b);
  if (kept && kept[COVER_AT] === coverCell(s, b, b.cover ?? null)) return kept;
  const row = booksCodec.write(b);
  row[COVER_AT] = coverCell(s, b, row[COVER_AT]);
  known.set(b, row);
  return row;
}

/** Stores the covers of cached books that are not stored yet; on a failure they stay in their rows. */
export async function storeNewCovers(s: StoreState): Promise<void> {
  const space = s.db?.spaceKey;
  if (!space) return;
  const fresh = new Map<string, CoverRecord>();
  for (const b of s.cache.books) {
    const url = b.cover;
    if (!isInlineCover(url)) continue;
    const known = s.covers.stored.get(b.id);
    if (known && known.url === url) continue;
    const ref = coverRef(url);
    if (known?.ref === ref) s.covers.stored.set(b.id, { ref, url });
    else if (!s.covers.failed.has(ref)) fresh.set(b.id, { ref, url });
  }
  if (fresh.size === 0) return;
  try {
    await s.deps.covers.put(space, fresh);
  } catch (e) {
    for (const r of fresh.values()) s.covers.failed.add(r.ref);
    s.deps.log.warn("[repo] storing covers failed; they stay in the database", e);
    return;
  }
  if (s.db?.spaceKey !== space) return;
  for (const [id, r] of fresh) s.covers.stored.set(id, r);
  s.dirty.add("books"); // the rows take the references (a page-hide save may have written them already)
}

/**
 * After a save has landed: removes the records that the books table as written no longer refers to (the
 * book is gone or has another cover).
 */
export async function dropUnusedCovers(s: StoreState): Promise<void> {
  const space = s.db?.spaceKey;
  const written = s.written.books;
  if (!space || !written || s.dirty.has("books")) return;
  const unused: string[] = [];
  for (const [id, r] of s.covers.stored) {
    if (written.rows.get(id)?.row[COVER_AT] !== r.ref) unused.push(id);
  }
  if (unused.length === 0) return;
  for (const id of unused) s.covers.stored.delete(id);
  try {
    await s.deps.covers.remove(space, unused);
  } catch (e) {
    s.deps.log.warn("[repo] removing covers failed", e); // the next opening removes them
  }
}

/**
 * After the cache was filled from the database: puts each stored cover into its book in place of the
 * reference, removes records no row refers to, and returns how many covers are still inside the rows (to be
 * moved out by the next flush).
 */
export async function loadCovers(s: StoreState): Promise<number> {
  s.covers = { stored: new Map(), unread: new Map(), failed: new Set() };
  const space = s.db?.spaceKey;
  if (!space) return 0;
  let records: Map<string, CoverRecord> | null = null;
  try {
    records = await s.deps.covers.readSpace(space);
  } catch (e) {
    s.deps.log.warn("[repo] reading covers failed", e);
  }
  let inline = 0;
  const used = new Set<string>();
  for (const b of s.cache.books) {
    const record = records?.get(b.id);
    if (isCoverRef(b.cover)) {
      if (record) {
        // the record is the book's cover; after an interrupted change of cover it is the newer one
        if (record.ref !== b.cover) s.dirty.add("books");
        s.covers.stored.set(b.id, record);
        used.add(b.id);
        b.cover = record.url;
      } else {
        s.covers.unread.set(b.id, b.cover);
        b.cover = null;
      }
    } else if (isInlineCover(b.cover)) {
      inline++;
      if (record && record.url === b.cover) {
        s.covers.stored.set(b.id, record);
        used.add(b.id);
      }
    }
  }
  if (records) {
    const orphans = [...records.keys()].filter((id) => !used.has(id));
    if (orphans.length > 0) await s.deps.covers.remove(space, orphans).catch(() => undefined);
  }
  return inline;
}
