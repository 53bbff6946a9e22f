// The wide-window navigation: brand, scene pills, creator entry, version or update, settings, account,
// the toolbox menu, the search box and the import button.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Icon, type IconName } from "../../ui/Icon";
import { useEscapeLayer } from "../../ui/keys";
import { SCENES, type View } from "../views";
import type { ShellUpdate } from "../types";

export interface TopBarActions {
  stats(): void;
  exportAll(): void;
  report(): void;
  cross(): void;
}

export interface TopBarProps {
  active: View;
  onChange(view: View): void;
  q: string;
  onQ(text: string): void;
  onImport(): void;
  onAccount(): void;
  onSettings(): void;
  searchPlaceholder?: string;
  onQSubmit(): void;
  actions: TopBarActions;
  netCover: { on: boolean; toggle(): void };
  importing: boolean;
  onCreatorTools(): void;
  version: string;
  update?: ShellUpdate;
  onCheckUpdate(): void;
  onInstallUpdate(): void;
}

const TOOLBOX: { key: keyof TopBarActions; label: string; icon: IconName; testId: string }[] = [
  { key: "stats", label: "统计分析", icon: "chart", testId: "toolbox-stats" },
  { key: "exportAll", label: "导出批注", icon: "export", testId: "toolbox-export" },
  { key: "report", label: "学习报告", icon: "doc", testId: "toolbox-report" },
  { key: "cross", label: "跨书关联", icon: "link", testId: "toolbox-cross" },
];

const CREATOR_TITLE = "创作者工具（小红书图文 / 公众号排版 / 合规自检 / 金句卡片 / 长图 / 批量拆书）";

function Toolbox({ actions, netCover }: Pick<TopBarProps, "actions" | "netCover">) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (e: PointerEvent) => {
      if (wrap.current && !wrap.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPress);
    return () => document.removeEventListener("pointerdown", onPress);
  }, [open]);
  useEscapeLayer(open, () => setOpen(false));
  return (
    <div className="toolbox-wrap" ref={wrap}>
      <button
        type="button"
        className={open ? "icon-btn on" : "icon-btn"}
        title="工具箱"
        data-testid="nav-toolbox"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
      >
        <Icon name="more" />
      </button>
      {open && (
        <div className="toolbox" role="menu" data-testid="toolbox-menu">
          {TOOLBOX.map((item) => (
            <button
              key={item.key}
              type="button"
              role="menuitem"
              className="toolbox-item"
              data-testid={item.testId}
              onClick={() => {
                setOpen(false);
                actions[item.key]();
              }}
            >
              <Icon name={item.icon} size={18} />
              <span>{item.label}</span>
            </button>
          ))}
          <div className="toolbox-sep" role="separator" />
          <button
            type="button"
            role="menuitemcheckbox"
            aria-checked={netCover.on}
            className="toolbox-item"
            data-testid="toolbox-netcover"
            onClick={() => netCover.toggle()}
          >
            <Icon name="globe" size={18} />
            <span>联网封面</span>
            <span className={netCover.on ? "toolbox-switch on" : "toolbox-switch"} aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}

function VersionButton({ version, update, onCheckUpdate, onInstallUpdate }: Pick<TopBarProps, "version" | "update" | "onCheckUpdate" | "onInstallUpdate">) {
  if (update?.status === "available") {
    const v = update.version;
    return (
      <button
        type="button"
        className="nav-update"
        data-testid="nav-update"
        title={`发现新版本 ${v ?? ""}，点击立即升级`}
        onClick={onInstallUpdate}
      >
        {(update.critical ? "重要更新" : "升级") + (v ? " v" + v : "")}
      </button>
    );
  }
  const shown = version || "—";
  return (
    <button type="button" className="nav-ver" data-testid="nav-version" title={`当前版本 v${shown} · 点击检查更新`} onClick={onCheckUpdate}>
      v{shown}
    </button>
  );
}

export function TopBar(props: TopBarProps) {
  const { active, onChange, q, onQ, searchPlaceholder, onQSubmit, importing } = props;
  const current: View = active === "stats" ? "shelf" : active;
  const onSearchKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") onQSubmit();
    else if (e.key === "Escape") onQ("");
  };
  return (
    <header className="topnav">
      <div className="brand">
        <span className="brand-logo" aria-hidden="true">
          <Icon name="book" size={18} strokeWidth={1.8} />
        </span>
        <span className="brand-name">Quillmar</span>
      </div>
      <nav className="nav-pills" aria-label="场景">
        {SCENES.map((s) => (
          <button
            key={s.key}
            type="button"
            className={s.key === current ? "nav-pill on" : "nav-pill"}
            aria-current={s.key === current ? "page" : undefined}
            data-testid={`nav-${s.key}`}
            onClick={() => onChange(s.key)}
          >
            {s.label}
          </button>
        ))}
        <button type="button" className="nav-pill cta" data-testid="nav-creator" title={CREATOR_TITLE} onClick={props.onCreatorTools}>
          创作
        </button>
      </nav>
      <div className="nav-right">
        <VersionButton {...props} />
        <button type="button" className="icon-btn" title="设置" data-testid="nav-settings" onClick={props.onSettings}>
          <Icon name="gear" />
        </button>
        <button type="button" className="icon-btn" title="账户与同步" data-testid="nav-account" onClick={props.onAccount}>
          <Icon name="person" />
        </button>
        <Toolbox actions={props.actions} netCover={props.netCover} />
        {searchPlaceholder && (
          <input
            className="nav-search"
            data-testid="nav-search"
            type="search"
            placeholder={searchPlaceholder}
            aria-label={searchPlaceholder}
            value={q}
            onChange={(e) => onQ(e.target.value)}
            onKeyDown={onSearchKey}
          />
        )}
        <button type="button" className="btn primary nav-import" data-testid="nav-import" disabled={importing} onClick={props.onImport}>
          {importing ? "导入中…" : "导入"}
        </button>
      </div>
    </header>
  );
}
