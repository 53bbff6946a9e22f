// Folding a space's change records into a new base image: read the base and its chain, replay, export, and
// write the new base in one transaction that drops the records it now includes. The write is refused when
// the page wrote a new base meanwhile; an image that is mostly free pages is vacuumed first. It runs in a
// worker (`compactWorker.ts`), off the page's main thread, which keeps the base it wrote last (`FoldMemory`):
// the next fold of that space reads only the records and writes only the parts of the image that changed.
import type { Database, SqlJsStatic } from "sql.js";
import { chainOf, replay } from "./changeLog";
import { baseOps, changedBaseOps, newGeneration, type DbImageStore } from "./imageStore";

const pragma = (db: Database, name: string) => Number(db.exec(`PRAGMA ${name}`)[0]?.values[0]?.[0] ?? 0);

/** True when a quarter or more of the database's pages are free (the image would carry them). */
function mostlyFree(db: Database): boolean {
  return pragma(db, "freelist_count") * 4 >= Math.max(1, pragma(db, "page_count"));
}

/** A base this folder wrote: its generation, the open database it was exported from, and the image. */
interface KeptBase {
  gen: string;
  db: Database;
  image: Uint8Array;
}

/**
 * The bases a folder wrote, by space. WebKitGTK passes each of a worker's IndexedDB requests through the page's
 * main thread: reading a 4.4 MiB base again and writing all of it again for a few changed pages made a fold
 * some 150 requests; kept, it is a few.
 */
export class FoldMemory {
  private readonly bases = new Map<string, KeptBase>();
  /** Bytes of image the last fold wrote (its changed parts, or the whole image). */
  written = 0;
  /** Bytes of image the last fold read (none when it took the base it kept). */
  read = 0;

  /** Takes the space's kept base out (a fold that fails leaves nothing kept). */
  take(key: string): KeptBase | undefined {
    const kept = this.bases.get(key);
    this.bases.delete(key);
    return kept;
  }

  keep(key: string, base: KeptBase): void {
    this.bases.get(key)?.db.close();
    this.bases.set(key, base);
  }
}

/** True when it wrote a new base; false when there was nothing to fold. */
export async function compactSpace(images: DbImageStore, sql: SqlJsStatic, key: string, memory?: FoldMemory): Promise<boolean> {
  const kept = memory?.take(key);
  let stored;
  try {
    stored = await images.readSpace(key, kept?.gen);
  } catch (e) {
    kept?.db.close();
    throw e;
  }
  if (memory) memory.read = stored.image?.byteLength ?? 0;
  let db: Database;
  let before: Uint8Array | null;
  if (kept && stored.sameBase) {
    ({ db, image: before } = kept);
  } else {
    kept?.db.close();
    // a space without a base yet: its records start from an empty database
    db = stored.image ? new sql.Database(stored.image) : new sql.Database();
    before = stored.image;
  }
  let keptNow = false;
  /** Keeps the database as the base of generation `gen` holding `image`, for this folder's next fold. */
  const keep = (gen: string, image: Uint8Array | null) => {
    keptNow = memory !== undefined && image !== null && gen !== "";
    if (keptNow) memory!.keep(key, { gen, db, image: image! });
  };
  try {
    const chain = chainOf(stored);
    const { last } = chain.length > 0 ? replay(db, stored.upTo, chain) : { last: stored.upTo };
    if (last === stored.upTo) {
      keep(stored.gen, before); // a record that fails to apply is rolled back: the database is the base
      return false;
    }
    let whole = !before;
    if (mostlyFree(db)) {
      db.exec("VACUUM"); // e.g. after the covers moved out of the rows
      whole = true;
    }
    const bytes = db.export();
    const gen = newGeneration();
    const ops = whole || !before ? baseOps(key, bytes, last, false, gen) : changedBaseOps(key, before, bytes, last, gen);
    await images.run(key, [{ expectBase: { key, gen: stored.gen } }, ...ops]);
    if (memory) memory.written = ops.reduce((n, op) => n + ("put" in op && op.value instanceof Uint8Array ? op.value.byteLength : 0), 0);
    keep(gen, bytes);
    return true;
  } finally {
    if (!keptNow) db.close();
  }
}
