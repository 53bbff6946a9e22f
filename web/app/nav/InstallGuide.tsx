// The add-to-home-screen banner for phone browsers: shown 2.5 s after start unless the page already runs
// installed or the user dismissed it for good.
import { useEffect, useRef, useState } from "react";

const HIDE_KEY = "qm.install.hide";
const SHOW_DELAY_MS = 2500;

interface InstallPromptEvent extends Event {
  prompt(): Promise<void>;
  userChoice: Promise<{ outcome: string }>;
}

export function mobileEnvironment(ua: string = navigator.userAgent): { mobile: boolean; ios: boolean } {
  const ios = /iPhone|iPad|iPod/i.test(ua) || (/Macintosh/i.test(ua) && (navigator.maxTouchPoints ?? 0) > 1);
  return { ios, mobile: ios || /Android|Mobile|HarmonyOS/i.test(ua) };
}

function runsInstalled(): boolean {
  const match = (q: string) => {
    try {
      return window.matchMedia?.(q).matches ?? false;
    } catch {
      return false;
    }
  };
  return match("(display-mode: standalone)") || match("(display-mode: minimal-ui)") || (navigator as { standalone?: boolean }).standalone === true;
}

function dismissed(): boolean {
  try {
    return localStorage.getItem(HIDE_KEY) === "1";
  } catch {
    return false;
  }
}

function rememberDismissal() {
  try {
    localStorage.setItem(HIDE_KEY, "1");
  } catch {
    // ignored: the banner comes back next time
  }
}

export function InstallGuide() {
  const [shown, setShown] = useState(false);
  const [ios, setIos] = useState(false);
  const deferred = useRef<InstallPromptEvent | null>(null);

  useEffect(() => {
    const env = mobileEnvironment();
    if (!env.mobile || runsInstalled() || dismissed()) return;
    setIos(env.ios);
    const onPrompt = (e: Event) => {
      e.preventDefault();
      deferred.current = e as InstallPromptEvent;
    };
    const onInstalled = () => setShown(false);
    window.addEventListener("beforeinstallprompt", onPrompt);
    window.addEventListener("appinstalled", onInstalled);
    const timer = window.setTimeout(() => setShown(true), SHOW_DELAY_MS);
    return () => {
      window.clearTimeout(timer);
      window.removeEventListener("beforeinstallprompt", onPrompt);
      window.removeEventListener("appinstalled", onInstalled);
    };
  }, []);

  if (!shown) return null;

  const hideForGood = () => {
    setShown(false);
    rememberDismissal();
  };
  const install = async () => {
    const ev = deferred.current;
    if (!ev) return hideForGood();
    try {
      await ev.prompt();
      const choice = await ev.userChoice;
      if (choice.outcome === "accepted") setShown(false);
      else hideForGood();
    } catch {
      hideForGood();
    } finally {
      deferred.current = null;
    }
  };

  return (
    <div className="ig-wrap" role="status" data-testid="install-guide">
      <span className="ig-icon" aria-hidden="true">
        📲
      </span>
      <div className="ig-text">
        <b>装到桌面，像原生 App</b>
        <span className="ig-hint">
          {ios ? "点底部「分享」→「添加到主屏幕」，地址栏和工具栏会消失" : "点右上角 ⋮ →「添加到主屏幕」，全屏无地址栏"}
        </span>
      </div>
      <button type="button" className="btn primary ig-go" onClick={ios ? hideForGood : install}>
        {ios ? "知道了" : "安装"}
      </button>
      <button type="button" className="ig-x" aria-label="不再提示" onClick={hideForGood}>
        ×
      </button>
    </div>
  );
}
