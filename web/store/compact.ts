// Folding a space's change records into a new base image: read the base and its chain, replay, export, and
// write the new base in one transaction that drops the records it now includes. The write is refused when
// the page wrote a new base meanwhile. It runs in a worker (`compactWorker.ts`), off the page's main thread.
import type { SqlJsStatic } from "sql.js";
import { chainOf, replay } from "./changeLog";
import { baseOps, type DbImageStore } from "./imageStore";

/** True when it wrote a new base; false when there was nothing to fold. */
export async function compactSpace(images: DbImageStore, sql: SqlJsStatic, key: string): Promise<boolean> {
  const stored = await images.readSpace(key);
  const chain = chainOf(stored);
  if (!stored.image || chain.length === 0) return false;
  const db = new sql.Database(stored.image);
  try {
    const { last } = replay(db, stored.upTo, chain);
    if (last === stored.upTo) return false;
    await images.run(key, [{ expectBase: { key, gen: stored.gen } }, ...baseOps(key, db.export(), last)]);
    return true;
  } finally {
    db.close();
  }
}
