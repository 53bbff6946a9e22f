// The settings page's root list: the account card, the creator's records, reading settings, marks and "about".
import { useEffect, useState } from "react";
import { Icon } from "../../ui/Icon";
import { AUTH_CHANGED_EVENT, isLoggedIn, storedAccountName } from "../../sync";
import type { Mark, ReaderSettings } from "../../store";
import { BG_SWATCHES, FONT_OPTIONS, THEME_SWATCHES } from "../../reader/controls/settingsOptions";
import { draftCounts } from "../../creator/drafts";
import { listMetrics } from "../../creator/metrics";
import { SetGroup, SetPills, SetRow, SetSlider, SetSwatches } from "./controls";
import { marksLine } from "./marks";
import { draftsValue, metricsValue, type SettingsPageId } from "./pages";

export interface RootPageProps {
  settings: ReaderSettings;
  onSettings(next: ReaderSettings): void;
  marks: readonly Mark[];
  version: string;
  go(page: SettingsPageId): void;
  onOpenStore?(): void;
}

interface Account {
  name: string;
  loggedIn: boolean;
}

function readAccount(): Account {
  try {
    const name = storedAccountName().trim();
    return { name, loggedIn: name !== "" && isLoggedIn() };
  } catch {
    return { name: "", loggedIn: false };
  }
}

function useAccount(): Account {
  const [account, setAccount] = useState(readAccount);
  useEffect(() => {
    const sync = () => setAccount(readAccount());
    window.addEventListener(AUTH_CHANGED_EVENT, sync);
    return () => window.removeEventListener(AUTH_CHANGED_EVENT, sync);
  }, []);
  return account;
}

function AccountCard({ onOpen }: { onOpen(): void }) {
  const { name, loggedIn } = useAccount();
  return (
    <button type="button" className="set-account" data-testid="settings-account-card" onClick={onOpen}>
      <span className="set-avatar" aria-hidden="true">
        {loggedIn ? name.charAt(0).toUpperCase() : <Icon name="person" size={26} strokeWidth={1.7} />}
      </span>
      <span className="set-row-main">
        <strong className="set-account-name">{loggedIn ? name : "登录 / 注册"}</strong>
        <span className="set-row-sub">{loggedIn ? "云端拆书 · 跨设备同步" : "登录后可云端拆书与同步"}</span>
      </span>
      <span className="set-row-chev" aria-hidden="true">
        ›
      </span>
    </button>
  );
}

function ReadingGroup({ settings, onSettings }: Pick<RootPageProps, "settings" | "onSettings">) {
  const [more, setMore] = useState(false);
  const set = <K extends keyof ReaderSettings>(key: K, value: ReaderSettings[K]) => onSettings({ ...settings, [key]: value });
  return (
    <SetGroup title="阅读设置" testId="settings-group-reading">
      <SetSlider label="字号" value={settings.fontSize} min={14} max={24} step={1} unit=" px" onChange={(v) => set("fontSize", v)} />
      <SetSlider label="行距" value={settings.lineHeight} min={1.2} max={2.6} step={0.1} onChange={(v) => set("lineHeight", v)} />
      <button type="button" className="set-row set-more" data-testid="settings-more" aria-expanded={more} onClick={() => setMore(!more)}>
        <span className="set-row-main">
          <strong className="set-row-label">更多设置</strong>
          <span className="set-row-sub">阅读主题 · 字体 · 段间距 · 阅读背景</span>
        </span>
        <span className={"set-row-chev" + (more ? " open" : "")} aria-hidden="true">
          ›
        </span>
      </button>
      {more && (
        <div className="set-more-body">
          <SetSwatches label="阅读主题" value={settings.readerTheme || "parchment"} options={THEME_SWATCHES} onChange={(v) => set("readerTheme", v)} />
          <SetPills label="字体" value={settings.fontFamily} options={FONT_OPTIONS} onChange={(v) => set("fontFamily", v)} />
          <SetSlider label="段间距" value={settings.paraSpacing} min={0} max={2} step={0.1} unit=" 字" onChange={(v) => set("paraSpacing", v)} />
          <SetSwatches label="阅读背景" value={settings.readerBg || "eink"} options={BG_SWATCHES} onChange={(v) => set("readerBg", v)} />
        </div>
      )}
    </SetGroup>
  );
}

export function RootPage({ settings, onSettings, marks, version, go, onOpenStore }: RootPageProps) {
  const drafts = draftCounts(Date.now());
  const metrics = listMetrics().length;
  return (
    <>
      <AccountCard onOpen={() => go("account")} />
      <SetGroup testId="settings-group-style">
        <SetRow icon="pen" label="博主风格（AI 拆书腔调）" chevron onClick={() => go("style")} />
        <SetRow icon="calendar" label="发布草稿箱" sub="存待发稿、排计划日、标记已发" value={draftsValue(drafts)} chevron onClick={() => go("drafts")} testId="settings-drafts" />
        <SetRow icon="chart" label="数据复盘" sub="录入阅读/点赞/收藏，看最佳发布时段" value={metricsValue(metrics)} chevron onClick={() => go("metrics")} testId="settings-metrics" />
        <SetRow icon="folder" label="内容资产库" sub="按书回溯：划线 → 草稿 → 发布 → 数据" chevron onClick={() => go("assets")} />
      </SetGroup>
      <ReadingGroup settings={settings} onSettings={onSettings} />
      <SetGroup title="笔记划线">
        <SetRow icon="doc" label="笔记与划线" sub={marksLine(marks)} chevron onClick={() => go("marks")} testId="settings-marks" />
      </SetGroup>
      <SetGroup>
        {onOpenStore && <SetRow icon="store" label="书城" sub="搜索并导入更多好书" chevron onClick={onOpenStore} />}
        <SetRow icon="info" label="关于 Quillmar" value={version} chevron onClick={() => go("about")} testId="settings-about" />
      </SetGroup>
    </>
  );
}
