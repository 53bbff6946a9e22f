import type { MainSqlite } from "./mainSqlite";
import { MIGRATIONS, SCHEMA_VERSION_TABLE, type Migration } from "./migrations";

/** The highest applied migration, 0 for a database that has none. */
export function schemaVersion(db: MainSqlite): number {
  const v = db.select<{ v: unknown }>("SELECT MAX(version) AS v FROM schema_version")[0]?.v;
  return typeof v === "number" && Number.isFinite(v) ? v : 0;
}

/**
 * Brings an open database up to the last migration and saves its image (also when nothing was applied).
 * Each script runs with its `schema_version` row in one transaction, so a script that fails half-way leaves
 * nothing behind and the next opening runs it again from the start.
 */
export async function migrateDatabase(
  db: MainSqlite,
  migrations: readonly Migration[] = MIGRATIONS,
  now: () => number = Date.now,
): Promise<void> {
  const known = db.select("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'").length > 0;
  if (!known) db.execScript(SCHEMA_VERSION_TABLE);
  const current = schemaVersion(db);
  for (const m of migrations) {
    if (m.version <= current) continue;
    db.transaction(() => {
      db.migrate([m.sql]);
      db.exec("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)", [m.version, now()]);
    });
  }
  await db.persist();
}
