import { describe, expect, it } from "vitest";
import { MainSqlite } from "./mainSqlite";
import { migrateDatabase, schemaVersion } from "./migrate";
import { MIGRATIONS, type Migration } from "./migrations";
import { loadNodeEngine, newWorld, openImage, type TestWorld } from "./testkit";

async function freshDb(world: TestWorld = newWorld(), accountId: string | null = null) {
  const db = new MainSqlite(world.images, loadNodeEngine);
  await db.init(accountId);
  return db;
}

const upTo = (v: number) => MIGRATIONS.filter((m) => m.version <= v);
const versions = (db: MainSqlite) => db.select<{ version: number }>("SELECT version FROM schema_version ORDER BY version").map((r) => r.version);
const columns = (db: MainSqlite, table: string) => db.select<{ name: string }>(`PRAGMA table_info(${table})`).map((r) => r.name);

describe("migrations", () => {
  it("bring a new database to version 14 with one bookkeeping row each and no records", async () => {
    const world = newWorld();
    const db = await freshDb(world);
    await migrateDatabase(db);
    expect(versions(db)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]);
    for (const t of ["settings", "books", "progress", "bookmarks", "marks", "shares", "reading_sessions", "review_cards"]) {
      expect(db.select(`SELECT COUNT(*) AS n FROM ${t}`)[0].n).toBe(0);
    }
    const indexes = db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name").map((r) => r.name);
    expect(indexes).toEqual(["idx_bookmarks_book", "idx_books_last_read", "idx_cards_book", "idx_cards_due", "idx_marks_book", "idx_sessions_book", "idx_sessions_start", "idx_shares_created"]);
    // the image is saved even on a fresh start
    const stored = await openImage(world, null);
    expect(schemaVersion(stored)).toBe(14);
  });

  it("run only the missing scripts on a database stopped at version 9", async () => {
    const db = await freshDb();
    await migrateDatabase(db, upTo(9));
    await migrateDatabase(db);
    const rows = db.select<{ version: number }>("SELECT version FROM schema_version WHERE version > 9");
    expect(rows.map((r) => r.version)).toEqual([10, 11, 12, 13, 14]);
    await migrateDatabase(db); // nothing left to apply
    expect(versions(db)).toHaveLength(14);
  });

  it.each([
    ["night", "midnight"],
    ["sepia", "parchment"],
    ["white", "eink"],
    ["paper", "parchment"],
    ["anything", "parchment"],
  ])("migration 12 turns theme %s into reader_theme %s", async (theme, expected) => {
    const db = await freshDb();
    await migrateDatabase(db, upTo(11));
    db.exec("INSERT INTO settings (id, theme) VALUES (1, ?)", [theme]);
    await migrateDatabase(db);
    expect(db.select("SELECT reader_theme, reader_bg FROM settings")[0]).toEqual({ reader_theme: expected, reader_bg: "black" });
  });

  it("migration 13 turns a reader_theme of default into parchment", async () => {
    const db = await freshDb();
    await migrateDatabase(db, upTo(12));
    db.exec("INSERT INTO settings (id, theme, reader_theme) VALUES (1, 'paper', 'default')");
    await migrateDatabase(db);
    expect(db.select("SELECT reader_theme FROM settings")[0].reader_theme).toBe("parchment");
  });

  it("leave nothing of a script that fails half-way, and the next opening succeeds", async () => {
    const world = newWorld();
    const db = await freshDb(world);
    await migrateDatabase(db, upTo(5));
    // version 6 with its first statement fine and its second one broken
    const broken: Migration[] = [...upTo(5), { version: 6, sql: "ALTER TABLE settings ADD COLUMN comic_mode TEXT NOT NULL DEFAULT 'single';\nALTER TABLE nope ADD COLUMN x TEXT;" }];
    await expect(migrateDatabase(db, broken)).rejects.toThrow(/^MIGRATION_FAILED: no such table: nope/);
    expect(columns(db, "settings")).not.toContain("comic_mode");
    expect(schemaVersion(db)).toBe(5);
    await db.persist();

    const reopened = await openImage(world, null);
    await migrateDatabase(reopened);
    expect(schemaVersion(reopened)).toBe(14);
    expect(columns(reopened, "settings")).toEqual(expect.arrayContaining(["comic_mode", "comic_direction", "reader_bg"]));
  });
});

describe("MainSqlite SQL operations", () => {
  it("bind select parameters: a quote matches literally and NaN compares as NULL", async () => {
    const db = await freshDb();
    await migrateDatabase(db);
    db.exec("INSERT INTO books (id, title, format, added_at, last_read_at) VALUES (?, ?, ?, ?, ?)", ["b1", "O'Brien", "txt", 1, null]);
    db.exec("INSERT INTO books (id, title, format, added_at, last_read_at) VALUES (?, ?, ?, ?, ?)", ["b2", "x' OR '1'='1", "txt", 2, 5]);
    expect(db.select("SELECT id FROM books WHERE title = ?", ["O'Brien"])).toEqual([{ id: "b1" }]);
    expect(db.select("SELECT id FROM books WHERE title = ?", ["x' OR '1'='1"])).toEqual([{ id: "b2" }]);
    expect(db.select("SELECT id FROM books WHERE last_read_at = ?", [NaN])).toEqual([]);
    expect(db.select("SELECT id FROM books WHERE last_read_at IS ?", [NaN])).toEqual([{ id: "b1" }]);
    expect(db.select("SELECT ? AS t, ? AS f, ? AS u, ? AS inf", [true, false, undefined, Infinity])).toEqual([{ t: 1, f: 0, u: null, inf: null }]);
  });

  it("refuse every operation before the database is open", async () => {
    const db = new MainSqlite(newWorld().images, loadNodeEngine);
    const message = "MainSqlite not initialised. Call init() first.";
    expect(() => db.exec("SELECT 1")).toThrow(message);
    expect(() => db.select("SELECT 1")).toThrow(message);
    expect(() => db.execScript("SELECT 1")).toThrow(message);
    expect(() => db.migrate(["SELECT 1"])).toThrow(message);
  });
});
