// The one place to sign in to the cloud service, sign out, and see the sync status; also where this
// device's sync passphrase is copied to, or taken from, another device of the account.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { AUTH_CHANGED_EVENT, isLoggedIn } from "../auth";
import { initialSyncState, type SyncEngine, type SyncState } from "../engine";
import { installSyncEngine } from "../pageSync";
import type { ConflictChoice, SyncConflict } from "../records";
import { signInOrRegister } from "../signIn";
import { ConflictList } from "./ConflictList";
import { PassphraseBox } from "./PassphraseBox";
import { beginSignIn, finishSignIn, isOwnSignOut, pageSessionDeps, signOut, storedAccountName, storedPassword, type SessionDeps } from "./session";
import { statusLine } from "./statusLine";
import { VersionBadge } from "../../ui/update";
import "./account.css";

interface Props {
  /** Called with true after a sign-in and false after a sign-out. */
  onAuthChange?: (signedIn: boolean) => void;
  /** The engine, service and repository spaces to use (the page's own by default). */
  session?: SessionDeps;
}

export const EXPIRED_NOTICE = "登录已过期，请重新登录后再使用云端 AI";
export const CAPS_WARNING = "Caps Lock 已开启，密码区分大小写";
const HINT = "首次使用不用先注册，填好账号密码点一下就行 · 密码只保存在本机";

function useSyncEngine(engine: SyncEngine) {
  const [state, setState] = useState<SyncState>(initialSyncState);
  const [conflicts, setConflicts] = useState<SyncConflict[]>([]);
  useEffect(
    () =>
      engine.subscribe((s) => {
        setState(s);
        setConflicts(engine.conflicts().filter((c) => !c.resolved));
      }),
    [engine],
  );
  return { engine, state, conflicts };
}

/** Re-renders every half minute, so that "N 分钟前" moves on. */
function useClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), 30_000);
    return () => clearInterval(t);
  }, []);
  return now;
}

export function AccountPanel({ onAuthChange, session: given }: Props) {
  const [session] = useState(() => given ?? pageSessionDeps(installSyncEngine()));
  const { engine, state, conflicts } = useSyncEngine(session.engine);
  const [signedIn, setSignedIn] = useState(isLoggedIn);
  const [name, setName] = useState(storedAccountName);
  const [account, setAccount] = useState("");
  const [password, setPassword] = useState(storedPassword);
  const [showPassword, setShowPassword] = useState(() => storedPassword() === "");
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [message, setMessage] = useState("");
  const [caps, setCaps] = useState(false);
  const capsSeen = useRef(false);
  const [expired, setExpired] = useState(false);
  const now = useClock();
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  useEffect(() => {
    const onAuth = () => {
      const inNow = isLoggedIn();
      setSignedIn(inNow);
      if (!inNow && !isOwnSignOut()) setExpired(true);
      if (inNow) setName(storedAccountName());
    };
    window.addEventListener(AUTH_CHANGED_EVENT, onAuth);
    return () => window.removeEventListener(AUTH_CHANGED_EVENT, onAuth);
  }, []);

  const submit = useCallback(async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setMessage("");
    try {
      const out = await signInOrRegister(session.serverUrl, account, password, { capsLockOn: capsSeen.current });
      if (!out.ok) {
        if (live.current) setMessage(out.message);
        return;
      }
      setExpired(false);
      setSignedIn(Boolean(out.result.token.trim()));
      setName(out.result.email);
      onAuthChange?.(true);
      await beginSignIn(out.result, password);
      await finishSignIn(out.result, session);
      if (live.current) {
        setAccount("");
        setPassword("");
        capsSeen.current = false;
      }
    } finally {
      busyRef.current = false;
      if (live.current) setBusy(false);
    }
  }, [account, password, session, onAuthChange]);

  const logout = useCallback(async () => {
    setSignedIn(false);
    setExpired(false);
    onAuthChange?.(false);
    setName("");
    setAccount("");
    setPassword("");
    await signOut(session);
  }, [session, onAuthChange]);

  const onEnter = (e: KeyboardEvent) => {
    if (e.key === "Enter") void submit();
  };
  const readCaps = (e: KeyboardEvent) => {
    const on = e.getModifierState?.("CapsLock") ?? false;
    setCaps(on);
    if (on) capsSeen.current = true;
  };
  const resolve = (id: string, choice: ConflictChoice) => engine.resolveConflict(id, choice);

  if (signedIn) {
    const enabled = engine.settings().enabled;
    const showMessage = enabled && (state.status === "error" || state.conflicts > 0);
    return (
      <div className="sync-panel acct-view">
        <div className="acct-hero">
          <div className="acct-avatar" aria-hidden="true">
            {(name.charAt(0) || "?").toUpperCase()}
          </div>
          <div className="acct-who">
            <div className="acct-mail" title={name}>
              {name}
            </div>
            <div className="acct-hero-sub">{statusLine(enabled, state, now)}</div>
          </div>
          {enabled && (
            <button type="button" className="btn acct-sync-now" disabled={state.status === "syncing"} onClick={() => void engine.sync()}>
              立即同步
            </button>
          )}
        </div>
        {showMessage && <div className={"acct-sync-msg" + (state.status === "error" ? " is-error" : "")}>{state.message}</div>}
        <ConflictList conflicts={conflicts} onResolve={resolve} />
        {enabled && <PassphraseBox engine={engine} />}
        <button type="button" className="btn acct-logout" onClick={() => void logout()}>
          退出登录
        </button>
        <div className="acct-ver">
          <VersionBadge />
        </div>
      </div>
    );
  }

  return (
    <div className="sync-panel acct-view">
      {expired && <div className="acct-expired">{EXPIRED_NOTICE}</div>}
      <input
        className="acct-input"
        placeholder="邮箱 / 手机号"
        autoComplete="username"
        spellCheck={false}
        value={account}
        onChange={(e) => setAccount(e.target.value)}
        onKeyDown={onEnter}
      />
      <div className="acct-pw-wrap">
        <input
          className="acct-input"
          type={showPassword ? "text" : "password"}
          placeholder="密码（至少 8 位）"
          autoComplete="current-password"
          spellCheck={false}
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          onKeyDown={(e) => {
            readCaps(e);
            onEnter(e);
          }}
          onKeyUp={readCaps}
          onBlur={() => setCaps(false)}
        />
        <button
          type="button"
          className="acct-pw-eye"
          title={showPassword ? "隐藏密码" : "显示密码"}
          aria-label={showPassword ? "隐藏密码" : "显示密码"}
          onClick={() => setShowPassword((v) => !v)}
        >
          {showPassword ? "隐藏" : "显示"}
        </button>
      </div>
      {caps && <div className="acct-caps">{CAPS_WARNING}</div>}
      <button type="button" className={"btn primary acct-submit" + (busy ? " is-busy" : "")} disabled={busy} onClick={() => void submit()}>
        {busy ? "正在进入…" : "登录 / 注册"}
      </button>
      <div className="acct-hint">{HINT}</div>
      <div className="acct-msg" role="status">
        {message}
      </div>
    </div>
  );
}
