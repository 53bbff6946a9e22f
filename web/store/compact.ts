// Folding a space's change records into a new base image: read the base and its chain, replay, export, and
// write the new base in one transaction that drops the records it now includes. The write is refused when
// the page wrote a new base meanwhile; an image that is mostly free pages is vacuumed first. It runs in a
// worker (`compactWorker.ts`), off the page's main thread.
import type { Database, SqlJsStatic } from "sql.js";
import { chainOf, replay } from "./changeLog";
import { baseOps, type DbImageStore } from "./imageStore";

const pragma = (db: Database, name: string) => Number(db.exec(`PRAGMA ${name}`)[0]?.values[0]?.[0] ?? 0);

/** True when a quarter or more of the database's pages are free (the image would carry them). */
function mostlyFree(db: Database): boolean {
  return pragma(db, "freelist_count") * 4 >= Math.max(1, pragma(db, "page_count"));
}

/** True when it wrote a new base; false when there was nothing to fold. */
export async function compactSpace(images: DbImageStore, sql: SqlJsStatic, key: string): Promise<boolean> {
  const stored = await images.readSpace(key);
  const chain = chainOf(stored);
  if (chain.length === 0) return false;
  // a space without a base yet: its records start from an empty database
  const db = stored.image ? new sql.Database(stored.image) : new sql.Database();
  try {
    const { last } = replay(db, stored.upTo, chain);
    if (last === stored.upTo) return false;
    if (mostlyFree(db)) db.exec("VACUUM"); // e.g. after the covers moved out of the rows
    await images.run(key, [{ expectBase: { key, gen: stored.gen } }, ...baseOps(key, db.export(), last)]);
    return true;
  } finally {
    db.close();
  }
}
