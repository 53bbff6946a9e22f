// Two devices of one account, each with its own store and sync state, against one loopback fake service.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BookMeta, Bookmark, Mark } from "../store";
import { MemoryStorage, newStore, newWorld } from "../store/testkit";
import { generatePassphrase } from "./crypto";
import { MAX_PULL_PAGES, type SyncState } from "./engine";
import { startFakeCloud, type RunningFakeCloud } from "./fakeCloud";
import { SYNC_KEYS } from "./keys";
import { createSyncKeyValueStore } from "./kvStore";
import { scopedSyncStore } from "./localState";
import { makeSyncRecord } from "./records";
import { createRepoSync } from "./repoSync";
import { signInOrRegister } from "./signIn";
import { createSyncTransport, type SyncTransport } from "./transport";

let cloud: RunningFakeCloud;
beforeAll(async () => {
  cloud = await startFakeCloud();
});
afterAll(() => cloud.close());

let accounts = 0;
let devices = 0;
/** A fresh account: its id, a token for each device, and one passphrase. */
async function newAccount() {
  const email = `dev${++accounts}@example.cn`;
  const first = await signInOrRegister(cloud.url, email, "password-1");
  const second = await signInOrRegister(cloud.url, email, "password-1");
  if (!first.ok || !second.ok) throw new Error("sign-in failed");
  return { accountId: first.result.accountId, tokens: [first.result.token, second.result.token], passphrase: generatePassphrase() };
}

interface Timers {
  pending: Map<number, { fn: () => void; ms: number }>;
  fire(ms: number): void;
}

function fakeTimers(): Timers & { setTimeout: (fn: () => void, ms: number) => ReturnType<typeof setTimeout>; clearTimeout: (t: ReturnType<typeof setTimeout>) => void } {
  const pending = new Map<number, { fn: () => void; ms: number }>();
  let next = 0;
  return {
    pending,
    setTimeout: (fn, ms) => {
      pending.set(++next, { fn, ms });
      return next as unknown as ReturnType<typeof setTimeout>;
    },
    clearTimeout: (t) => void pending.delete(t as unknown as number),
    fire(ms) {
      for (const [id, t] of pending) {
        if (t.ms !== ms) continue;
        pending.delete(id);
        t.fn();
        return;
      }
      throw new Error("no timer of " + ms + " ms");
    },
  };
}

type Account = Awaited<ReturnType<typeof newAccount>>;

async function device(name: string, account: Account, index: number, wrap: (t: SyncTransport) => SyncTransport = (t) => t) {
  const store = newStore(newWorld());
  await store.initRepository(null);
  const deviceId = "dev_" + name + ++devices;
  const timers = fakeTimers();
  const kv = createSyncKeyValueStore(new MemoryStorage());
  const transport = wrap(createSyncTransport({ token: () => account.tokens[index], headers: () => ({ "X-Device-Id": deviceId }) }));
  const sync = createRepoSync({ repo: store.repo, store: kv, deviceId: () => deviceId, transport, setTimeout: timers.setTimeout, clearTimeout: timers.clearTimeout });
  store.repo.setRepoChangeHook((kind, id, record) => sync.queueSyncChange(kind, id, record));
  await sync.engine.enableWithPassphrase(account.passphrase, cloud.url, account.accountId);
  return { repo: store.repo, sync, engine: sync.engine, kv, timers, deviceId, state: () => scopedSyncStore(kv, account.accountId) };
}

/** The same file imported on two devices gets different ids (contents imports are salted with the time). */
function book(id: string, extra: Partial<BookMeta> = {}): BookMeta {
  return { id, title: "红楼梦", author: "曹雪芹", format: "txt", size: 1234, pageCount: 0, cover: null, addedAt: 100, lastReadAt: null, sourceRef: id, ...extra };
}
const mark = (id: string, bookId: string, extra: Partial<Mark> = {}): Mark => ({
  id, bookId, blockIdx: 3, start: 0, end: 5, text: "满纸荒唐言", color: "yellow", note: "", createdAt: 1_000, ...extra,
});
const bookmark = (id: string, bookId: string, page = 4): Bookmark => ({ id, bookId, page, label: `第 ${page + 1} 页`, createdAt: 2_000 });

async function pair() {
  const account = await newAccount();
  const a = await device("aaaa", account, 0);
  const b = await device("bbbb", account, 1);
  a.repo.saveBooks([book("bk_a")]);
  b.repo.saveBooks([book("bk_b")]);
  return { account, a, b };
}

const ok = (s: SyncState) => expect(s, s.message).toMatchObject({ status: "ok" });

describe("sync between two devices", () => {
  it("first push carries everything; the other device shows it on its own copy of the book, and nothing goes back and forth", async () => {
    const { account, a, b } = await pair();
    a.repo.addMark(mark("m1", "bk_a", { note: "一把辛酸泪" }));
    a.repo.setBookmarks([bookmark("bm1", "bk_a")]);
    a.repo.setProgress({ bookId: "bk_a", page: 12, ratio: 0.3, updatedAt: 5_000 });
    ok(await a.engine.sync({ force: true }));
    expect(a.engine.state().pushed).toBeGreaterThanOrEqual(5); // book, progress, mark, bookmark, settings
    expect(a.state().readQueue()).toEqual([]);

    ok(await b.engine.sync());
    expect(b.repo.listMarks("bk_b")).toMatchObject([{ id: "m1", note: "一把辛酸泪" }]);
    expect(b.repo.listBookmarks("bk_b")).toMatchObject([{ id: "bm1", page: 4 }]);
    expect(b.repo.getProgress("bk_b")).toMatchObject({ page: 12 });
    expect(b.repo.listBooks().map((x) => x.id)).toEqual(["bk_b"]);

    const stored = cloud.records(account.accountId).length;
    ok(await b.engine.sync());
    ok(await a.engine.sync());
    expect(b.engine.state().pushed).toBe(0);
    expect(a.engine.state()).toMatchObject({ pushed: 0, pulled: 0 });
    expect(cloud.records(account.accountId).length).toBe(stored);

    // an edit on the other device comes back onto the first device's id
    b.repo.updateMark("m1", { note: "谁解其中味" });
    ok(await b.engine.sync());
    ok(await a.engine.sync());
    expect(a.repo.listMarks("bk_a")).toMatchObject([{ id: "m1", note: "谁解其中味", bookId: "bk_a" }]);
  });

  it("a progress record never moves a device backwards", async () => {
    const { a, b } = await pair();
    b.repo.setProgress({ bookId: "bk_b", page: 12, ratio: 0.5, updatedAt: 1 });
    a.repo.setProgress({ bookId: "bk_a", page: 10, ratio: 0.4, updatedAt: 9_999 });
    ok(await a.engine.sync());
    ok(await b.engine.sync());
    expect(b.repo.getProgress("bk_b")).toMatchObject({ page: 12 });
  });

  it("records for a book this device lacks are kept, and show once the book is on the shelf", async () => {
    const { a, b } = await pair();
    a.repo.saveBooks([book("bk_a"), book("bk_a2", { title: "西游记", size: 77 })]);
    a.repo.addMark(mark("m2", "bk_a2"));
    ok(await a.engine.sync());
    ok(await b.engine.sync());
    expect(b.repo.listMarksAll()).toMatchObject([{ id: "m2", bookId: "bk_a2" }]);

    b.repo.saveBooks([book("bk_b"), book("bk_b2", { title: "西游记", size: 77 })]);
    ok(await b.engine.sync());
    expect(b.repo.listMarks("bk_b2")).toMatchObject([{ id: "m2" }]);
    expect(b.engine.state().pushed).toBe(0);
  });

  it("a pulled book the device lacks becomes a shelf entry without a file", async () => {
    const { a, b } = await pair();
    a.repo.saveBooks([book("bk_a"), book("bk_x", { title: "水浒传", size: 9, format: "epub", pageCount: 300 })]);
    ok(await a.engine.sync({ force: true }));
    ok(await b.engine.sync());
    expect(b.repo.listBooks().find((x) => x.id === "bk_x")).toMatchObject({ title: "水浒传", format: "epub", pageCount: 300, sourceRef: "", cover: null });
  });

  it.each(["remote", "local"] as const)("edits on both sides make a conflict; choosing %s settles both devices", async (choice) => {
    const { account, a, b } = await pair();
    a.repo.addMark(mark("m1", "bk_a"));
    ok(await a.engine.sync());
    ok(await b.engine.sync());
    a.repo.updateMark("m1", { note: "甲的批注" });
    b.repo.updateMark("m1", { note: "乙的批注" });
    ok(await a.engine.sync());
    const s = await b.engine.sync();
    expect(s).toMatchObject({ status: "ok", message: "同步完成，1 处冲突待确认", conflicts: 1 });
    expect(b.repo.listMarks("bk_b")[0].note).toBe("乙的批注");
    // while unresolved the record stays out of every run
    ok(await b.engine.sync());
    expect(b.engine.state().conflicts).toBe(1);

    const [conflict] = b.engine.conflicts();
    b.engine.resolveConflict(conflict.id, choice);
    const expected = choice === "remote" ? "甲的批注" : "乙的批注";
    expect(b.repo.listMarks("bk_b")[0].note).toBe(expected);
    expect(b.engine.state().conflicts).toBe(0);
    ok(await b.engine.sync());
    expect(b.engine.conflicts()).toMatchObject([{ resolved: true, resolvedChoice: choice, confirmed: true }]);
    ok(await a.engine.sync());
    expect(a.repo.listMarks("bk_a")[0]).toMatchObject({ note: expected, bookId: "bk_a" });
    expect(a.engine.state().conflicts).toBe(0);
    expect(cloud.records(account.accountId).filter((r) => r.id === "highlight:m1")).toHaveLength(1);
  });

  it("deleting a book sends its deletion and its marks' and bookmarks'; the other device keeps the book", async () => {
    const { a, b } = await pair();
    a.repo.addMark(mark("m1", "bk_a"));
    a.repo.addMark(mark("m2", "bk_a", { createdAt: 1_001 }));
    a.repo.setBookmarks([bookmark("bm1", "bk_a")]);
    ok(await a.engine.sync({ force: true }));
    ok(await b.engine.sync());
    expect(b.repo.countMarks()).toBe(2);

    for (const m of a.repo.listMarks("bk_a")) a.sync.queueDeletion({ type: "highlight", id: m.id, bookId: "bk_a" });
    a.sync.queueDeletion({ type: "bookmark", id: "bm1", bookId: "bk_a" });
    a.sync.queueDeletion({ type: "book", id: "bk_a", bookId: "bk_a" });
    expect(a.state().readQueue().map((r) => [r.id, r.deleted])).toEqual([
      ["highlight:m1", true], ["highlight:m2", true], ["bookmark:bm1", true], ["book:bk_a", true],
    ]);
    a.repo.removeBook("bk_a");
    ok(await a.engine.sync());
    ok(await b.engine.sync());
    expect(b.repo.countMarks()).toBe(0);
    expect(b.repo.countBookmarks()).toBe(0);
    expect(b.repo.listBooks().map((x) => x.id)).toEqual(["bk_b"]);
  });

  it("follows hasMore from page to page before merging", async () => {
    const { account, a, b } = await pair();
    a.repo.saveMarks(Array.from({ length: 7 }, (_, i) => mark("p" + i, "bk_a", { createdAt: 10 + i })));
    ok(await a.engine.sync({ force: true }));
    cloud.pullPageSize = 3;
    const before = cloud.requests.length;
    try {
      ok(await b.engine.sync());
    } finally {
      cloud.pullPageSize = 500;
    }
    const pulls = cloud.requests.slice(before).filter((r) => r.path === "/api/sync/pull");
    expect(pulls.length).toBe(Math.ceil(cloud.records(account.accountId).length / 3));
    expect(pulls.length).toBeGreaterThanOrEqual(3);
    expect(b.repo.countMarks()).toBe(7);
  });

  it("a service that says hasMore without moving its cursor ends the run as a failure, nothing written", async () => {
    const { b } = await pair();
    b.state().writeCursor("");
    for (let i = 0; i < 3; i++) cloud.failNext("/api/sync/pull", { status: 200, body: { records: [], cursor: "", hasMore: true } });
    const s = await b.engine.sync();
    expect(s.status).toBe("error");
    expect(s.message).toBe("同步失败（不影响本地阅读）：服务器的同步游标没有前进，1 秒后自动重试");
    expect(b.state().readCursor()).toBe("");
    expect(MAX_PULL_PAGES).toBe(10_000);
    // drain the unused injected replies
    await b.engine.sync().catch(() => undefined);
    await b.engine.sync().catch(() => undefined);
  });

  it("950 changes go in batches of 400, 400 and 150; a failed second batch stays queued and the retry sends it", async () => {
    const account = await newAccount();
    let pushes = 0;
    const a = await device("aaaa", account, 0, (t) => ({
      ...t,
      push: (...args) => {
        if (++pushes === 2) cloud.failNext("/api/sync/push", { status: 503 });
        return t.push(...args);
      },
    }));
    a.repo.saveBooks([book("bk_a")]);
    const t0 = Date.now();
    const queued = Array.from({ length: 950 }, (_, i) => makeSyncRecord("progress", "x" + i, "unknown", { bookId: "x" + i, page: i, ratio: 0, updatedAt: t0 }, a.deviceId, t0));
    a.state().set(SYNC_KEYS.queue, JSON.stringify(queued));
    const cursorBefore = a.state().readCursor();
    const failed = await a.engine.sync();
    expect(failed.message).toBe("同步失败（不影响本地阅读）：推送失败 503，1 秒后自动重试");
    expect(a.state().readQueue()).toHaveLength(550);
    expect(a.state().readCursor()).toBe(cursorBefore);
    expect(a.engine.nextRetryInMs()).toBe(1_000);

    a.timers.fire(1_000);
    await a.engine.sync(); // joins the run the retry started
    expect(a.engine.state().status).toBe("ok");
    expect(a.state().readQueue()).toEqual([]);
    expect(cloud.records(account.accountId).filter((r) => String(r.id).startsWith("progress:x"))).toHaveLength(950);
    expect(a.engine.nextRetryInMs()).toBe(0);
  });

  it("retries after 1, 2, 4 … 30, 30 seconds; a success resets; a revoked device stops automatic runs without retry", async () => {
    const account = await newAccount();
    let down = true;
    const a = await device("aaaa", account, 0, (t) => ({ ...t, pull: (...args) => (down ? Promise.reject(new Error("拉取失败 502")) : t.pull(...args)) }));
    const notes: number[] = [];
    for (let i = 0; i < 7; i++) {
      const s = await a.engine.sync();
      notes.push(Number(/，(\d+) 秒后自动重试$/.exec(s.message)?.[1]));
    }
    expect(notes).toEqual([1, 2, 4, 8, 16, 30, 30]);
    down = false;
    ok(await a.engine.sync());
    expect(a.engine.nextRetryInMs()).toBe(0);

    a.engine.scheduleAuto();
    expect([...a.timers.pending.values()].some((t) => t.ms === 15 * 60_000)).toBe(true);
    cloud.revokeDevice(a.deviceId);
    const s = await a.engine.sync();
    expect(s).toMatchObject({ status: "error", message: "本设备已被停用，请在账户设置中重新登录以恢复同步" });
    expect(a.engine.nextRetryInMs()).toBe(0);
    expect(a.timers.pending.size).toBe(0);
  });

  it("runs one at a time: calls during a run share one follow-up run", async () => {
    const { a } = await pair();
    const before = cloud.requests.length;
    const first = a.engine.sync();
    const second = a.engine.sync();
    const third = a.engine.sync({ force: true });
    expect(third).toBe(second);
    await Promise.all([first, second]);
    expect(cloud.requests.slice(before).filter((r) => r.path === "/api/sync/pull")).toHaveLength(2);
  });

  it("queues nothing while sync is off, and only the chosen types", async () => {
    const { a } = await pair();
    a.engine.updateSettings({ enabled: false });
    expect(a.engine.state()).toMatchObject({ status: "disabled", message: "同步已关闭（本地数据不受影响）" });
    a.repo.setProgress({ bookId: "bk_a", page: 1, ratio: 0.1, updatedAt: 1 });
    expect(a.state().readQueue()).toEqual([]);
    a.engine.updateSettings({ enabled: true, types: ["progress"] });
    a.repo.setBookmarks([bookmark("bm1", "bk_a")]);
    a.repo.setProgress({ bookId: "bk_a", page: 2, ratio: 0.2, updatedAt: 2 });
    expect(a.state().readQueue().map((r) => r.id)).toEqual(["progress:bk_a"]);
  });

  it("after a restart the engine is locked until it derives the key from the stored passphrase", async () => {
    const { account, a } = await pair();
    const restarted = createRepoSync({
      repo: a.repo,
      store: a.kv,
      deviceId: () => a.deviceId,
      transport: createSyncTransport({ token: () => account.tokens[0], headers: () => ({ "X-Device-Id": a.deviceId }) }),
      setTimeout: a.timers.setTimeout,
      clearTimeout: a.timers.clearTimeout,
    });
    expect(restarted.engine.isUnlocked()).toBe(false);
    expect(await restarted.engine.sync()).toMatchObject({ status: "not-configured", message: "请输入同步口令以解锁密钥" });
    const unlocking = restarted.engine.unlock(account.passphrase);
    ok(await restarted.engine.sync()); // waits for the key being derived
    await unlocking;
    expect(restarted.engine.isUnlocked()).toBe(true);
  });

  it("records another passphrase sealed are skipped; adopting the account's passphrase sends this device's records again", async () => {
    const account = await newAccount();
    const a = await device("aaaa", account, 0);
    const b = await device("bbbb", { ...account, passphrase: generatePassphrase() }, 1);
    a.repo.saveBooks([book("bk_a")]);
    b.repo.saveBooks([book("bk_b")]);
    a.repo.addMark(mark("ma", "bk_a"));
    b.repo.addMark(mark("mb", "bk_b"));
    ok(await a.engine.sync({ force: true }));
    ok(await b.engine.sync({ force: true }));
    expect(b.repo.countMarks()).toBe(1);

    await b.engine.adoptPassphrase(account.passphrase);
    ok(await b.engine.sync({ force: true }));
    expect(b.repo.listMarks("bk_b").map((m) => m.id).sort()).toEqual(["ma", "mb"]);
    ok(await a.engine.sync());
    expect(a.repo.listMarks("bk_a").map((m) => m.id).sort()).toEqual(["ma", "mb"]);
  });
});

