import { beforeAll, describe, expect, it } from "vitest";
import { MainSqlite } from "./mainSqlite";
import { migrateDatabase } from "./migrate";
import { READER_SETTINGS_DEFAULTS } from "./records";
import { booksCodec, cardsCodec, insertSql, marksCodec, progressCodec, settingsCodec, sharesCodec, type TableCodec } from "./rows";
import { loadNodeEngine, newWorld } from "./testkit";

let db: MainSqlite;
beforeAll(async () => {
  db = new MainSqlite(newWorld().images, loadNodeEngine);
  await db.init(null);
  await migrateDatabase(db);
});

/** Inserts a raw row (columns as given) and reads it back through the codec. */
function readRaw<T>(codec: TableCodec<T>, row: Record<string, unknown>): T {
  db.exec(`DELETE FROM ${codec.table}`);
  const cols = Object.keys(row);
  db.exec(`INSERT INTO ${codec.table} (${cols.join(", ")}) VALUES (${cols.map(() => "?").join(", ")})`, Object.values(row));
  return codec.read(db.select(`SELECT * FROM ${codec.table}`)[0]);
}

function roundTrip<T>(codec: TableCodec<T>, record: T): T {
  db.exec(`DELETE FROM ${codec.table}`);
  db.exec(insertSql(codec as TableCodec<unknown>), codec.write(record));
  return codec.read(db.select(`SELECT * FROM ${codec.table}`)[0]);
}

/** Column affinity turns numbers into text in TEXT columns; a blob stays what it is. */
const blob = new Uint8Array([1, 2]);
const card = { id: "c", book_id: "b", front: "F", back: "B", created_at: 1, updated_at: 2, due_at: 3 };

describe("row readers", () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["kind QA reads qa", { kind: "QA" }, { kind: "qa" }],
    ["kind cloze stays", { kind: "cloze" }, { kind: "cloze" }],
    ["unparsable tags read empty", { kind: "qa", tags: "not json" }, { tags: [] }],
    ["non-array tags read empty", { kind: "qa", tags: '{"a":1}' }, { tags: [] }],
    ["tags become strings", { kind: "qa", tags: '["x", 2]' }, { tags: ["x", "2"] }],
    ["origin manual stays", { kind: "qa", origin: "manual" }, { origin: "manual" }],
    ["other origins read auto", { kind: "qa", origin: "AI" }, { origin: "auto" }],
    ["suspended present only when set", { kind: "qa", suspended: 3 }, { suspended: true }],
  ])("review card: %s", (_name, row, expected) => {
    expect(readRaw(cardsCodec, { ...card, ...row })).toMatchObject(expected);
  });

  it("review card: optional fields are left out when NULL or empty; ease NULL reads 2.5", () => {
    db.execScript("DROP TABLE IF EXISTS rc_loose; CREATE TABLE rc_loose AS SELECT * FROM review_cards WHERE 0");
    db.exec("INSERT INTO rc_loose (id, book_id, kind, front, back, hint, source, chapter, ease, suspended) VALUES ('c','b','qa','F','B','', NULL, '', NULL, 0)");
    const c = cardsCodec.read(db.select("SELECT * FROM rc_loose")[0]);
    expect(c.ease).toBe(2.5);
    for (const f of ["hint", "source", "chapter", "blockIdx", "confidence", "lastReviewedAt", "suspended"]) expect(c).not.toHaveProperty(f);
  });

  it.each<[string, Record<string, unknown>, Partial<Record<string, unknown>>, string[]]>([
    ["no row fields beyond the column defaults", {}, { flipMode: "slide", fontSize: 19, margin: 48, readerBg: "black", readerTheme: undefined }, ["readerTheme"]],
    ["non-text flip/fit/theme read empty", { flip_mode: blob, fit_mode: blob, theme: blob }, { flipMode: "", fitMode: "", theme: "" }, []],
    ["other non-text columns read their default", { font_family: blob, comic_mode: blob }, { fontFamily: READER_SETTINGS_DEFAULTS.fontFamily, comicMode: "single" }, []],
    ["non-number columns read their default", { font_size: "big", margin: "x" }, { fontSize: 17, margin: 64 }, []],
    ["readerBg black only when exactly black", { reader_bg: "white" }, { readerBg: "eink" }, []],
    ["readerBg black stays", { reader_bg: "black" }, { readerBg: "black" }, []],
    ["flag any non-zero is true", { double_page: 0 }, { doublePage: false }, []],
    ["reader theme read when set", { reader_theme: "midnight" }, { readerTheme: "midnight", flipDirection: "h" }, []],
  ])("settings: %s", (_name, row, expected, absent) => {
    const s = readRaw(settingsCodec, { id: 1, ...row });
    for (const [k, v] of Object.entries(expected)) if (v !== undefined) expect(s).toHaveProperty(k, v);
    for (const k of absent) expect(s).not.toHaveProperty(k);
  });

  it("books: cover and last_read_at NULL read null, encoding NULL is left out", () => {
    const b = readRaw(booksCodec, { id: "b", title: "T", format: "pdf", added_at: 5, cover: null, last_read_at: null, encoding: null });
    expect(b).toMatchObject({ cover: null, lastReadAt: null, author: "", sourceRef: "" });
    expect(b).not.toHaveProperty("encoding");
  });

  it("marks: an empty chapter is left out; non-numbers read 0", () => {
    const m = readRaw(marksCodec, { id: "m", book_id: "b", block_idx: "x", start_off: 1, end_off: 2, created_at: 3, chapter: "" });
    expect(m).toMatchObject({ blockIdx: 0, color: "yellow", note: "" });
    expect(m).not.toHaveProperty("chapter");
  });

  it("progress: non-finite numbers read 0, NULL anchors are left out, book id becomes text", () => {
    db.exec("DELETE FROM progress");
    db.exec("INSERT INTO progress (book_id, page, ratio, updated_at) VALUES (42, 3, 9e999, 9)");
    const p = progressCodec.read(db.select("SELECT * FROM progress")[0]);
    expect(p).toMatchObject({ bookId: "42", page: 3, ratio: 0, updatedAt: 9 });
    expect(p).not.toHaveProperty("anchorBlockIdx");
  });

  it("shares: unparsable comments read empty and NULL colour is left out", () => {
    const s = readRaw(sharesCodec, { id: "s", kind: "note", created_at: 1, comments: "[", color: null, liked: 1 });
    expect(s).toMatchObject({ comments: [], liked: true, mine: false });
    expect(s).not.toHaveProperty("color");
  });
});

describe("row writers", () => {
  it.each<[string, TableCodec<never>, Record<string, unknown>, Record<string, unknown>]>([
    ["book updated_at falls back to addedAt", booksCodec as never, { id: "b", title: "T", format: "txt", addedAt: 7, cover: null, lastReadAt: null, sourceRef: "" }, { updatedAt: 7, syncVersion: 0 }],
    ["progress created_at falls back to updatedAt", progressCodec as never, { bookId: "b", page: 1, ratio: 0.5, updatedAt: 8 }, { createdAt: 8, updatedAt: 8 }],
    ["mark updated_at falls back to createdAt", marksCodec as never, { id: "m", bookId: "b", blockIdx: 0, start: 0, end: 1, text: "t", color: "red", note: "", createdAt: 4 }, { updatedAt: 4 }],
    ["card without tags writes []", cardsCodec as never, { id: "c", bookId: "b", kind: "qa", front: "F", back: "B", origin: "ai", createdAt: 1, updatedAt: 1, dueAt: 1, intervalDays: 0, ease: 2.5, reps: 0, lapses: 0 }, { tags: [], origin: "ai" }],
  ])("%s", (_name, codec, record, expected) => {
    expect(roundTrip(codec, record as never)).toMatchObject(expected);
  });

  it("settings: the row is id 1, readerBg defaults to eink, no readerTheme writes NULL", () => {
    const { readerTheme: _drop, ...rest } = READER_SETTINGS_DEFAULTS;
    const values = settingsCodec.write({ ...rest, readerBg: undefined as never });
    expect(values[0]).toBe(1);
    const back = roundTrip(settingsCodec, { ...rest, readerBg: undefined as never });
    expect(back.readerBg).toBe("eink");
    expect(back).not.toHaveProperty("readerTheme");
    expect(back).toMatchObject({ flipMode: "curl", fontSize: 17, margin: 64, doublePage: true });
  });
});
