// Sign-in and sign-out sequences over a real store's account spaces, against the loopback fake service.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { getSecret } from "../../host/secrets";
import type { BookMeta } from "../../store";
import { startFakeCloud, type RunningFakeCloud } from "../fakeCloud";
import { signInOrRegister } from "../signIn";
import { beginSignIn, finishSignIn, signOut, type SessionDeps } from "./session";
import { newTestSession } from "./testSession";

let cloud: RunningFakeCloud;
beforeAll(async () => {
  cloud = await startFakeCloud();
});
afterAll(() => cloud.close());

const book = (id: string): BookMeta => ({ id, title: "论语 " + id, author: "孔子", format: "txt", size: 10, pageCount: 0, cover: null, addedAt: 1, lastReadAt: null, sourceRef: id });

let store: Awaited<ReturnType<typeof newTestSession>>["store"];
let session: SessionDeps;
beforeEach(async () => {
  ({ store, session } = await newTestSession(cloud.url));
});

async function signIn(email: string) {
  const out = await signInOrRegister(cloud.url, email, "password-1");
  if (!out.ok) throw new Error(out.message);
  await beginSignIn(out.result, "password-1");
  await finishSignIn(out.result, session);
  await session.engine.sync(); // joins the forced run the sign-in started
  return out.result.accountId;
}

describe("sign-in and sign-out", () => {
  it("the first sign-in copies the local shelf into the account's space and pushes every record", async () => {
    store.repo.saveBooks([book("bk1")]);
    store.repo.addMark({ id: "m1", bookId: "bk1", blockIdx: 0, start: 0, end: 2, text: "学而", color: "yellow", note: "", createdAt: 5 });
    const accountId = await signIn("first@example.cn");
    expect(store.currentSpace()).toBe(accountId);
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["bk1"]);
    expect(cloud.records(accountId).map((r) => r.id).sort()).toEqual(["book:bk1", "highlight:m1", "setting:global"]);
    expect(session.engine.state().status).toBe("ok");
  });

  it("a second sign-in reuses the passphrase and keeps what was added while signed out in the local space", async () => {
    store.repo.saveBooks([book("bk1")]);
    const accountId = await signIn("again@example.cn");
    const passphrase = getSecret("qm.sync.autopass");
    await signOut(session);
    expect(session.engine.settings()).toMatchObject({ enabled: false, accountId });
    expect(session.engine.state().message).toBe("同步已关闭（本地数据不受影响）");
    expect(store.currentSpace()).toBeNull();
    store.repo.saveBooks([book("bk1"), book("local-only")]);

    await signIn("again@example.cn");
    expect(getSecret("qm.sync.autopass")).toBe(passphrase);
    expect(store.repo.listBooks().map((b) => b.id)).toEqual(["bk1"]);
    await store.switchSpace(null);
    expect(store.repo.listBooks().map((b) => b.id).sort()).toEqual(["bk1", "local-only"]);
  });
});
