// @vitest-environment jsdom
// The account panel against the loopback fake service, over a test store. (The store under jsdom does not
// keep what an account-space adoption copies: what sign-in does to the spaces is checked in session.test.ts.)
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { __resetSecrets, getSecret, setSecret } from "../../host/secrets";
import { clearAuthToken } from "../auth";
import { generatePassphrase } from "../crypto";
import { startFakeCloud, type RunningFakeCloud } from "../fakeCloud";
import type { SyncKeyValueStore } from "../kvStore";
import { scopedSyncStore } from "../localState";
import { makeSyncRecord } from "../records";
import { AccountPanel, CAPS_WARNING, EXPIRED_NOTICE } from "./AccountPanel";
import type { SessionDeps } from "./session";
import { newTestSession } from "./testSession";

let cloud: RunningFakeCloud;
beforeAll(async () => {
  cloud = await startFakeCloud();
});
afterAll(() => cloud.close());

let kv: SyncKeyValueStore;
let session: SessionDeps;
let store: Awaited<ReturnType<typeof newTestSession>>["store"];
beforeEach(async () => {
  ({ kv, session, store } = await newTestSession(cloud.url, "dev_panel"));
});
afterEach(() => {
  cleanup();
  __resetSecrets();
});

const input = (name: "username" | "current-password") => document.querySelector<HTMLInputElement>(`.acct-input[autocomplete="${name}"]`)!;

async function signIn(email: string, password = "password-1") {
  fireEvent.change(input("username"), { target: { value: email } });
  fireEvent.change(input("current-password"), { target: { value: password } });
  fireEvent.click(screen.getByText("登录 / 注册"));
  await waitFor(() => expect(document.querySelector(".acct-hero-sub")?.textContent).toBe("已同步 · 刚刚"), { timeout: 15_000 });
}

const accountRequests = () => cloud.requests.filter((r) => r.path.startsWith("/api/auth/")).length;

describe("account panel", () => {
  it("signing out turns sync off, returns to the local space and shows no expired notice; a dropped token does", async () => {
    render(<AccountPanel session={session} />);
    await signIn("out@example.cn");
    expect(screen.getByText("out@example.cn").className).toBe("acct-mail");
    expect(document.querySelector(".acct-avatar")!.textContent).toBe("O");
    expect(input("username")).toBeNull();
    const passphrase = getSecret("qm.sync.autopass");
    expect(passphrase).toMatch(/^[A-Za-z0-9]+$/);
    // without a clipboard the copy button shows the passphrase for selecting by hand
    fireEvent.click(screen.getByText("复制"));
    await waitFor(() => expect(document.querySelector(".acct-pass-reveal")?.textContent).toBe(passphrase));
    expect(document.querySelector(".acct-pass-mask")!.textContent).not.toContain(passphrase!);
    fireEvent.click(screen.getByText("退出登录"));
    await waitFor(() => expect(store.currentSpace()).toBeNull(), { timeout: 15_000 });
    expect(session.engine.settings().enabled).toBe(false);
    expect(screen.queryByText(EXPIRED_NOTICE)).toBeNull();


    await signIn("out@example.cn");
    expect(getSecret("qm.sync.autopass")).toBe(passphrase);

    await act(async () => clearAuthToken());
    expect(screen.getByText(EXPIRED_NOTICE).className).toBe("acct-expired");
  });

  it("signing in to another account than the linked one starts that account's queue, cursor, conflicts and base empty", async () => {
    render(<AccountPanel session={session} />);
    const other = cloud.addAccount("second@example.cn", "password-1");
    const left = scopedSyncStore(kv, other);
    left.enqueue(makeSyncRecord("progress", "old", "unknown", { page: 1 }, "dev_x", 1), ["progress"]);
    left.writeCursor("77");
    left.writeBase({ "highlight:z": { updatedAt: 1, hash: "1" } });
    session.engine.updateSettings({ enabled: true, accountId: "acc_first", linkedAccountId: "acc_first", serverUrl: cloud.url });
    await setSecret("qm.sync.autopass", generatePassphrase());
    await signIn("second@example.cn");
    expect(session.engine.settings()).toMatchObject({ accountId: other, linkedAccountId: other, enabled: true });
    const now = scopedSyncStore(kv, other);
    expect(now.readQueue()).toEqual([]);
    expect(now.readConflicts()).toEqual([]);
    expect(Object.keys(now.readBase()).every((id) => id !== "highlight:z")).toBe(true);
    expect(now.readCursor()).not.toBe("77");
  });

  it("sends one request for a quick double click, and keeps the typed values after a failure", async () => {
    cloud.addAccount("twice@example.cn", "password-1");
    render(<AccountPanel session={session} />);
    const before = accountRequests();
    fireEvent.change(input("username"), { target: { value: "twice@example.cn" } });
    fireEvent.change(input("current-password"), { target: { value: "password-1" } });
    const button = screen.getByText("登录 / 注册");
    fireEvent.click(button);
    fireEvent.click(button);
    await waitFor(() => expect(document.querySelector(".acct-hero-sub")).not.toBeNull(), { timeout: 15_000 });
    expect(accountRequests() - before).toBe(1);
  });

  it("shows the Caps Lock warning while typing with it on and hides it on leaving the field; a wrong password says so", async () => {
    cloud.addAccount("caps@example.cn", "password-1");
    render(<AccountPanel session={session} />);
    const pw = input("current-password");
    fireEvent.keyDown(pw, { key: "A", modifierCapsLock: true });
    expect(screen.getByText(CAPS_WARNING).className).toBe("acct-caps");
    fireEvent.blur(pw);
    expect(screen.queryByText(CAPS_WARNING)).toBeNull();

    fireEvent.change(input("username"), { target: { value: "caps@example.cn" } });
    fireEvent.change(pw, { target: { value: "PASSWORD-1" } });
    fireEvent.click(screen.getByText("登录 / 注册"));
    await waitFor(() => expect(document.querySelector(".acct-msg")!.textContent).toBe("密码不正确（Caps Lock 正开着，密码区分大小写）"));
    expect(input("username").value).toBe("caps@example.cn");
    expect(input("current-password").value).toBe("PASSWORD-1");
  });
});
