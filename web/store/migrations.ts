// The numbered schema scripts of the page database, oldest first. They are the only source of the schema:
// a fresh database runs all of them, an older one the ones it lacks.
export interface Migration {
  version: number;
  sql: string;
}

const SCHEMA_VERSION_TABLE = `CREATE TABLE IF NOT EXISTS schema_version (
  version INTEGER PRIMARY KEY,
  applied_at INTEGER NOT NULL
)`;

const addColumns = (table: string, columns: string[]) =>
  columns.map((c) => `ALTER TABLE ${table} ADD COLUMN ${c};`).join("\n");

const SYNC_COLUMNS = ["updated_at INTEGER NOT NULL DEFAULT 0", "sync_version INTEGER NOT NULL DEFAULT 0"];

export const MIGRATIONS: readonly Migration[] = Object.freeze([
  {
    version: 1,
    sql: `${SCHEMA_VERSION_TABLE};
CREATE TABLE IF NOT EXISTS books (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  author TEXT NOT NULL DEFAULT '',
  format TEXT NOT NULL,
  size INTEGER NOT NULL DEFAULT 0,
  page_count INTEGER NOT NULL DEFAULT 0,
  cover TEXT,
  added_at INTEGER NOT NULL,
  last_read_at INTEGER,
  source_ref TEXT NOT NULL DEFAULT '',
  encoding TEXT
);
CREATE INDEX IF NOT EXISTS idx_books_last_read ON books(last_read_at);
CREATE TABLE IF NOT EXISTS progress (
  book_id TEXT PRIMARY KEY,
  page INTEGER NOT NULL DEFAULT 0,
  ratio REAL NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS bookmarks (
  id TEXT PRIMARY KEY,
  book_id TEXT NOT NULL,
  page INTEGER NOT NULL DEFAULT 0,
  block_idx INTEGER,
  char_offset INTEGER,
  label TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_bookmarks_book ON bookmarks(book_id);
CREATE TABLE IF NOT EXISTS marks (
  id TEXT PRIMARY KEY,
  book_id TEXT NOT NULL,
  block_idx INTEGER NOT NULL,
  start_off INTEGER NOT NULL,
  end_off INTEGER NOT NULL,
  text TEXT NOT NULL DEFAULT '',
  color TEXT NOT NULL DEFAULT 'yellow',
  note TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_marks_book ON marks(book_id);
CREATE TABLE IF NOT EXISTS settings (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  flip_mode TEXT NOT NULL DEFAULT 'slide',
  fit_mode TEXT NOT NULL DEFAULT 'page',
  custom_scale REAL NOT NULL DEFAULT 1,
  double_page INTEGER NOT NULL DEFAULT 1,
  font_family TEXT NOT NULL DEFAULT 'Source Han Serif SC, Songti SC, serif',
  font_size INTEGER NOT NULL DEFAULT 19,
  line_height REAL NOT NULL DEFAULT 1.9,
  theme TEXT NOT NULL DEFAULT 'paper',
  margin INTEGER NOT NULL DEFAULT 48
);
CREATE TABLE IF NOT EXISTS shares (
  id TEXT PRIMARY KEY,
  author TEXT NOT NULL DEFAULT '',
  avatar_color TEXT NOT NULL DEFAULT '',
  book_title TEXT NOT NULL DEFAULT '',
  book_author TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL,
  excerpt TEXT NOT NULL DEFAULT '',
  comment TEXT NOT NULL DEFAULT '',
  color TEXT,
  created_at INTEGER NOT NULL,
  likes INTEGER NOT NULL DEFAULT 0,
  liked INTEGER NOT NULL DEFAULT 0,
  mine INTEGER NOT NULL DEFAULT 0,
  seed INTEGER NOT NULL DEFAULT 0,
  comments TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX IF NOT EXISTS idx_shares_created ON shares(created_at);`,
  },
  { version: 2, sql: addColumns("settings", ["para_spacing REAL NOT NULL DEFAULT 0.6"]) },
  {
    version: 3,
    sql: `CREATE TABLE IF NOT EXISTS reading_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  book_id TEXT NOT NULL,
  started_at INTEGER NOT NULL,
  duration_sec INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_sessions_book ON reading_sessions(book_id);
CREATE INDEX IF NOT EXISTS idx_sessions_start ON reading_sessions(started_at);`,
  },
  {
    version: 4,
    sql: `CREATE TABLE IF NOT EXISTS review_cards (
  id TEXT PRIMARY KEY,
  book_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  front TEXT NOT NULL,
  back TEXT NOT NULL,
  hint TEXT,
  source TEXT,
  chapter TEXT,
  block_idx INTEGER,
  tags TEXT NOT NULL DEFAULT '[]',
  origin TEXT NOT NULL DEFAULT 'auto',
  confidence REAL,
  suspended INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  due_at INTEGER NOT NULL,
  interval_days INTEGER NOT NULL DEFAULT 0,
  ease REAL NOT NULL DEFAULT 2.5,
  reps INTEGER NOT NULL DEFAULT 0,
  lapses INTEGER NOT NULL DEFAULT 0,
  last_reviewed_at INTEGER
);
CREATE INDEX IF NOT EXISTS idx_cards_book ON review_cards(book_id);
CREATE INDEX IF NOT EXISTS idx_cards_due ON review_cards(due_at);`,
  },
  { version: 5, sql: addColumns("settings", ["layout_preset TEXT NOT NULL DEFAULT 'classic'"]) },
  {
    version: 6,
    sql: addColumns("settings", ["comic_mode TEXT NOT NULL DEFAULT 'single'", "comic_direction TEXT NOT NULL DEFAULT 'ltr'"]),
  },
  {
    version: 7,
    sql: addColumns("settings", ["pdf_view_mode TEXT NOT NULL DEFAULT 'single'", "pdf_dark_mode TEXT NOT NULL DEFAULT 'auto'"]),
  },
  { version: 8, sql: addColumns("marks", ["chapter TEXT"]) },
  {
    version: 9,
    sql: [
      addColumns("books", SYNC_COLUMNS),
      addColumns("progress", ["created_at INTEGER NOT NULL DEFAULT 0", "sync_version INTEGER NOT NULL DEFAULT 0"]),
      addColumns("bookmarks", SYNC_COLUMNS),
      addColumns("marks", SYNC_COLUMNS),
      addColumns("shares", SYNC_COLUMNS),
      addColumns("review_cards", ["sync_version INTEGER NOT NULL DEFAULT 0"]),
      addColumns("settings", ["sync_version INTEGER NOT NULL DEFAULT 0"]),
    ].join("\n"),
  },
  { version: 10, sql: addColumns("settings", ["updated_at INTEGER NOT NULL DEFAULT 0"]) },
  { version: 11, sql: addColumns("progress", ["anchor_block_idx INTEGER", "anchor_char_offset INTEGER"]) },
  {
    version: 12,
    sql: `${addColumns("settings", ["reader_theme TEXT"])}
UPDATE settings SET reader_theme = CASE theme
  WHEN 'night' THEN 'midnight'
  WHEN 'sepia' THEN 'parchment'
  WHEN 'white' THEN 'eink'
  ELSE 'parchment' END;`,
  },
  { version: 13, sql: `UPDATE settings SET reader_theme = 'parchment' WHERE reader_theme = 'default';` },
  { version: 14, sql: addColumns("settings", ["reader_bg TEXT NOT NULL DEFAULT 'black'"]) },
] satisfies Migration[]);

export const LATEST_VERSION = MIGRATIONS[MIGRATIONS.length - 1].version;
export { SCHEMA_VERSION_TABLE };
