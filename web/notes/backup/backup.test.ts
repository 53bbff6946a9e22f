import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BookMeta, Bookmark, Mark, PlazaShare, ProgressRecord, ReadingSession, ReviewCard } from "../../store";
import { newStore, newWorld, type TestWorld } from "../../store/testkit";
import { INVALID_BACKUP, backupFileName, collectBackupData, createBackup, isValidBackup, makeBackup, restoreBackup, type BackupData } from "./backup";

const T = 1_700_000_000_000;
const COVER = "data:image/png;base64,iVBORw0KGgo=";

const book = (id: string, addedAt: number, extra: Partial<BookMeta> = {}): BookMeta => ({
  id, title: `书${id}`, author: "作者", format: "txt", size: 10, pageCount: 3, cover: null, addedAt, lastReadAt: null, sourceRef: id, ...extra,
});
const mark = (id: string, bookId: string, createdAt: number, extra: Partial<Mark> = {}): Mark => ({
  id, bookId, blockIdx: 2, start: 0, end: 3, text: "划线" + id, color: "yellow", note: "", createdAt, ...extra,
});
const bookmark = (id: string, bookId: string, page: number): Bookmark => ({ id, bookId, page, label: `第 ${page + 1} 页`, createdAt: T + page });
const progress = (bookId: string, page: number): ProgressRecord => ({ bookId, page, ratio: (page + 1) / 10, updatedAt: T });
const session = (bookId: string, startedAt: number): ReadingSession => ({ bookId, startedAt, durationSec: 60 });
const share = (id: string, createdAt: number): PlazaShare => ({
  id, author: "我", avatarColor: "#123", bookTitle: "书", bookAuthor: "", kind: "highlight", excerpt: "句", comment: "",
  createdAt, likes: 0, liked: false, mine: true, seed: false, comments: [],
});
const card = (id: string, bookId: string): ReviewCard => ({
  id, bookId, kind: "qa", front: "问" + id, back: "答", tags: ["t"], origin: "manual", createdAt: T, updatedAt: T, dueAt: T,
  intervalDays: 0, ease: 2.5, reps: 0, lapses: 0,
});

let clock = T;
async function profile(world: TestWorld = newWorld()) {
  const store = newStore(world, { now: () => clock });
  await store.initRepository(null);
  return store;
}

/** A library with two books and something in every table. */
async function filledProfile() {
  const world = newWorld();
  const s = Object.assign(await profile(world), { world });
  const r = s.repo;
  r.saveBooks([book("a", 1, { cover: COVER, lastReadAt: 5 }), book("b", 2, { format: "pdf" })]);
  r.setProgress(progress("a", 4));
  r.setBookmarks([bookmark("bm1", "a", 0), bookmark("bm2", "b", 3)]);
  r.saveMarks([mark("m2", "a", T + 2, { note: "笔记", chapter: "第一章" }), mark("m1", "a", T + 1), mark("m3", "b", T + 3)]);
  r.setSettings({ ...r.getSettings(), fontSize: 20 });
  r.saveShares([share("s1", 1), share("s2", 2)]);
  r.upsertCards([card("c1", "a")]);
  r.addReadingSession(session("a", T));
  r.addReadingSession(session("b", T + 5));
  return s;
}

/** Everything except the stamps that a restore sets anew. */
function unstamped(d: BackupData) {
  return {
    ...d,
    progress: d.progress.map(({ updatedAt: _u, createdAt: _c, syncVersion: _v, ...p }) => p).sort((x, y) => x.bookId.localeCompare(y.bookId)),
    settings: { ...d.settings, updatedAt: undefined, syncVersion: undefined },
  };
}

beforeEach(() => {
  clock = T;
});

describe("backup", () => {
  it("holds the records in the documented key order, books in shelf order, marks oldest first", async () => {
    const s = await filledProfile();
    const b = makeBackup(collectBackupData(s.repo), 42);
    expect(Object.keys(b)).toEqual(["app", "format", "exportedAt", "appVersion", "data"]);
    expect(b).toMatchObject({ app: "Quillmar", format: 1, exportedAt: 42, appVersion: "0.1.0" });
    expect(Object.keys(b.data)).toEqual(["books", "progress", "bookmarks", "marks", "settings", "shares", "cards", "readingSessions"]);
    expect(b.data.books.map((x) => x.id)).toEqual(["a", "b"]);
    expect(b.data.marks.map((m) => m.id)).toEqual(["m1", "m2", "m3"]);
    expect(b.data.shares.map((x) => x.id)).toEqual(["s2", "s1"]);
    expect(b.data.settings.fontSize).toBe(20);
    expect(backupFileName(Date.UTC(2026, 2, 7, 23, 59))).toBe("quillmar-backup-2026-03-07.json");
  });

  it("round trip between two fresh profiles: the second holds exactly the first's records, also after a reload", async () => {
    const a = await filledProfile();
    const file = JSON.parse(JSON.stringify(createBackup(a.repo)));
    const world = newWorld();
    const b = await profile(world);
    clock = T + 1000;
    restoreBackup(b.repo, file);
    const want = unstamped(collectBackupData(a.repo));
    expect(unstamped(collectBackupData(b.repo))).toEqual(want);
    // the stored rows fill absent sync columns in: compare the reloaded profile with the source reloaded
    await b.saveEverythingNow();
    await a.saveEverythingNow();
    const reloaded = await profile(world);
    const source = await profile(a.world);
    expect(unstamped(collectBackupData(reloaded.repo))).toEqual(unstamped(collectBackupData(source.repo)));
    // the cover went through the cover store of both profiles and came back the same
    expect(reloaded.repo.listBooks().find((x) => x.id === "a")?.cover).toBe(COVER);
    expect((await world.covers.readSpace("main-db:__local__")).get("a")?.url).toBe(COVER);
  });

  it("takes a session repeated inside the backup once", async () => {
    const a = await filledProfile();
    const file = createBackup(a.repo);
    file.data.readingSessions.push(session("a", T));
    const b = await profile();
    restoreBackup(b.repo, file);
    expect(b.repo.listReadingSessions().map((x) => `${x.bookId}@${x.startedAt}`)).toEqual([`a@${T}`, `b@${T + 5}`]);
  });

  it("a second restore changes only the progress and settings stamps", async () => {
    const a = await filledProfile();
    const file = createBackup(a.repo);
    const b = await profile();
    restoreBackup(b.repo, file);
    const first = collectBackupData(b.repo);
    clock = T + 9999;
    restoreBackup(b.repo, file);
    const second = collectBackupData(b.repo);
    expect(unstamped(second)).toEqual(unstamped(first));
    expect(second.progress[0].updatedAt).toBe(T + 9999);
    expect(second.settings.updatedAt).toBe(T + 9999);
  });

  it("replaces a current book in its place and keeps the books the backup lacks", async () => {
    const s = await profile();
    s.repo.saveBooks([book("x", 30), book("b", 20, { title: "旧标题" }), book("y", 10)]);
    const file = makeBackup({ ...collectBackupData(s.repo), books: [book("n", 40), book("b", 20, { title: "新标题" })] });
    restoreBackup(s.repo, file);
    const stored = collectBackupData(s.repo).books;
    expect(stored.map((x) => [x.id, x.title])).toEqual([["n", "书n"], ["x", "书x"], ["b", "新标题"], ["y", "书y"]]);
  });

  it("drops marks and bookmarks of books no longer on the shelf", async () => {
    const s = await filledProfile();
    s.repo.saveBooks([book("a", 1)]);
    restoreBackup(s.repo, makeBackup({ ...collectBackupData(s.repo), marks: [], bookmarks: [] }));
    expect(s.repo.listMarksAll().map((m) => m.id)).toEqual(["m1", "m2"]);
    expect(s.repo.listBookmarksAll().map((m) => m.id)).toEqual(["bm1"]);
  });
});

describe("refused backups leave the library unchanged", () => {
  const writes = [
    "saveBooks", "setProgress", "setBookmarks", "saveMarks", "setSettings", "saveShares", "upsertCards", "addReadingSession",
  ] as const;

  async function attempt(value: unknown) {
    const s = await filledProfile();
    const before = JSON.stringify(collectBackupData(s.repo));
    const spies = writes.map((w) => vi.spyOn(s.repo, w));
    let error = "";
    try {
      restoreBackup(s.repo, value);
    } catch (e) {
      error = (e as Error).message;
    }
    for (const spy of spies) expect(spy).not.toHaveBeenCalled();
    expect(JSON.stringify(collectBackupData(s.repo))).toBe(before);
    return error;
  }

  const good = async () => JSON.parse(JSON.stringify(createBackup((await filledProfile()).repo)));

  it.each([
    ["format as text", (b: any) => (b.format = "1"), INVALID_BACKUP],
    ["another app", (b: any) => (b.app = "Other"), INVALID_BACKUP],
    ["books not a list", (b: any) => (b.data.books = {}), INVALID_BACKUP],
    ["settings missing", (b: any) => delete b.data.settings, INVALID_BACKUP],
    ["no cards", (b: any) => delete b.data.cards, "备份缺少 cards 列表"],
    ["a mark without id", (b: any) => delete b.data.marks[2].id, "备份中的记录格式不正确：marks[2] 的 id 不是非空文本"],
    ["a mark whose blockIdx is text", (b: any) => (b.data.marks[0].blockIdx = "7"), "备份中的记录格式不正确：marks[0] 的 blockIdx 不是数字"],
    ["a session that is not an object", (b: any) => (b.data.readingSessions[1] = 5), "备份中的记录格式不正确：readingSessions[1] 不是对象"],
    ["a card whose tags are no list", (b: any) => (b.data.cards[0].tags = "t"), "备份中的记录格式不正确：cards[0] 的 tags 不是文本列表"],
  ])("%s", async (_name, spoil, message) => {
    const file = await good();
    spoil(file);
    expect(await attempt(file)).toBe(message);
  });

  it("refuses what is not a backup at all", async () => {
    for (const v of [null, 1, "x", [], {}]) expect(await attempt(v)).toBe(INVALID_BACKUP);
  });
});

describe("untrusted fields", () => {
  it("accepts format 2", () => {
    expect(isValidBackup({ app: "Quillmar", format: 2, data: { books: [], marks: [], bookmarks: [], settings: {} } })).toBe(true);
  });

  it("keeps a file path only where the library already has it, and covers only as inline images", async () => {
    const s = await profile();
    s.repo.saveBooks([book("own", 1, { sourceRef: "/home/u/书/own.epub" })]);
    const file = makeBackup({
      ...collectBackupData(s.repo),
      books: [
        book("own", 1, { sourceRef: "/home/u/书/own.epub", cover: COVER }),
        book("foreign", 2, { sourceRef: "/etc/shadow", cover: "javascript:alert(1)" }),
        book("moved", 3, { sourceRef: "C:\\Users\\x\\a.pdf", cover: "https://tracker.example/c.png" }),
        book("stored", 4, { sourceRef: "stored" }),
      ],
    });
    restoreBackup(s.repo, file);
    const got = Object.fromEntries(collectBackupData(s.repo).books.map((b) => [b.id, [b.sourceRef, b.cover]]));
    expect(got).toEqual({
      own: ["/home/u/书/own.epub", COVER],
      foreign: ["foreign", null],
      moved: ["moved", null],
      stored: ["stored", null],
    });
  });

  it("keeps only known reader settings of the right type", async () => {
    const s = await profile();
    const file = makeBackup(collectBackupData(s.repo));
    Object.assign(file.data.settings, { fontSize: "huge", margin: 80, evil: "<script>", doublePage: "yes" });
    restoreBackup(s.repo, file);
    const settings = s.repo.getSettings() as unknown as Record<string, unknown>;
    expect(settings.fontSize).toBe(17);
    expect(settings.margin).toBe(80);
    expect(settings.doublePage).toBe(true);
    expect(settings.evil).toBeUndefined();
  });
});
