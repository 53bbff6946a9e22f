// The AI study dock beside the reader: the study tools as tabs, one status line and progress bar for
// whatever the current tool is generating, panes kept mounted once visited, the Markdown download of the
// current tool's result, a light or dark theme of its own, a minimised marquee and a full view.
import { startTransition, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { BookFullText } from "../../formats";
import { Icon } from "../../ui/Icon";
import { VersionBadge } from "../../ui/update";
import { registerDockOpener } from "../cache";
import { CreatorProfileDrawer } from "../profile";
import { brandLine } from "../frames";
import { DockMarquee, DockProgress, DockToastLine, StatusCapsule, ThinkingNote } from "./DockParts";
import { downloadAiDocument } from "./downloads";
import { DOCK_PANES, type PaneContext } from "./panes";
import { DockReportProvider } from "./progress";
import { CREATOR_VIEWS, DOCK_TABS, isDockTab, isExportable, tabInfo, type CreatorView, type DockTabKey } from "./tabs";
import { initialDockTheme, storeDockTheme, type DockTheme } from "./theme";
import { useDockRun } from "./useDockRun";
import "./dock.css";

export interface StudyDockProps {
  tab: DockTabKey | null;
  onTab(key: DockTabKey): void;
  title: string;
  full: BookFullText;
  bookId: string;
  seed?: string;
  onJump(blockIdx: number): void;
  onClose(): void;
  modelReady: boolean;
  startMin?: boolean;
  onCollapsed?(minimised: boolean): void;
  fullLoading?: boolean;
  fullFailed?: boolean;
}

export const READY_FLASH_MS = 5000;

const NO_TEXT_NOTE = "没能提取到这本书的正文（可能是扫描版 PDF，没有文字层），无法做深度拆解。";
const LOADING_NOTE = "正在提取正文，稍候即可开始…";

/** The tabs the dock lists: those whose panel exists. */
export const listedTabs = () => DOCK_TABS.filter((t) => DOCK_PANES[t.key]);

/** After the next frame and a zero timeout; the returned function cancels it. */
function afterPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

function useReadyFlash(ready: boolean): boolean {
  const [flash, setFlash] = useState(ready);
  useEffect(() => {
    setFlash(ready);
    if (!ready) return;
    const t = setTimeout(() => setFlash(false), READY_FLASH_MS);
    return () => clearTimeout(t);
  }, [ready]);
  return flash;
}

export function StudyDock(props: StudyDockProps) {
  const { bookId, title } = props;
  // a tab whose panel is not part of the dock shows as no tab
  const tab = props.tab && DOCK_PANES[props.tab] ? props.tab : null;
  const [min, setMin] = useState(!!props.startMin);
  const [fullView, setFullView] = useState(false);
  const [pending, setPending] = useState<DockTabKey | null>(null);
  const [visited, setVisited] = useState<DockTabKey[]>([]);
  const [openedWith, setOpenedWith] = useState<DockTabKey | null>(tab);
  const [theme, setTheme] = useState<DockTheme>(initialDockTheme);
  const [creatorView, setCreatorView] = useState<CreatorView>("studio");
  const [styleOpen, setStyleOpen] = useState(false);
  const justReady = useReadyFlash(props.modelReady);
  const run = useDockRun();
  const cancelSwitch = useRef<() => void>(() => {});
  const onTabRef = useRef(props.onTab);
  onTabRef.current = props.onTab;
  const switching = useRef<DockTabKey | null>(null);
  const shownTab = pending ?? tab;

  const collapsed = useRef(props.onCollapsed);
  collapsed.current = props.onCollapsed;
  useEffect(() => collapsed.current?.(min), [min]);

  // the host shows a tab: it becomes visited; a tab the host chose itself is the one the dock was opened with
  useEffect(() => {
    if (tab === null) return;
    setVisited((v) => (v.includes(tab) ? v : [...v, tab]));
    if (switching.current !== tab) {
      setOpenedWith(tab);
      run.begin(tab);
    }
    switching.current = null;
    run.shown(tab, DOCK_PANES[tab]?.reports !== false);
    setPending((p) => (p === tab ? null : p));
  }, [tab]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => () => cancelSwitch.current(), []);

  const select = useCallback(
    (key: DockTabKey) => {
      if (key === tab && pending === null) {
        if (key !== "creator") run.begin(key);
        return;
      }
      setPending(key);
      if (key === "creator") run.idle();
      else run.begin(key);
      cancelSwitch.current();
      switching.current = key;
      cancelSwitch.current = afterPaint(() => startTransition(() => onTabRef.current(key)));
    },
    [tab, pending, run],
  );

  // a creator sub-tab: its work view, on the creator tab
  const selectCreatorView = (view: CreatorView) => {
    setCreatorView(view);
    if (tab === "creator" && pending === null) run.idle();
    else select("creator");
  };
  const openFull = () => {
    setMin(false);
    setFullView(true);
  };
  // "拆解图书": the full view on the creator tab's studio
  const openTools = () => {
    openFull();
    selectCreatorView("studio");
  };
  // the study panels' way to a tab (the creator's links): the full view, on that tab when the dock has it
  const selectRef = useRef(select);
  selectRef.current = select;
  useEffect(() => {
    registerDockOpener((key) => {
      openFull();
      if (key === "creator") setCreatorView("studio");
      if (isDockTab(key) && DOCK_PANES[key]) selectRef.current(key);
    });
    return () => registerDockOpener(null);
  }, []);
  const restore = () => {
    setMin(false);
    if (window.innerWidth <= 900) setFullView(true);
  };
  const toggleTheme = () => {
    const next = theme === "light" ? "dark" : "light";
    setTheme(next);
    storeDockTheme(next);
  };

  const download = async () => {
    if (shownTab === null) return;
    if (shownTab === "creator") return run.showToast("创作文案请在创作面板内导出或复制", "ok");
    if (!isExportable(shownTab)) return run.showToast("问书对话暂不支持导出", "err");
    try {
      const r = await downloadAiDocument(shownTab, bookId, title);
      run.showToast(r.message, r.ok ? "ok" : "err");
    } catch (e) {
      run.showToast(e instanceof Error && e.message ? e.message : "导出失败", "err");
    }
  };

  const full = useMemo(() => ({ ...props.full, titleForDisplay: title }), [props.full, title]);
  const context = (key: DockTabKey): PaneContext => ({
    bookId,
    title,
    full,
    onJump: props.onJump,
    onClose: props.onClose,
    seed: key === openedWith ? props.seed : undefined,
    fullView,
    report: run.reporterFor(key),
    creatorView,
    openStyle: () => setStyleOpen(true),
  });

  const paneBody = (key: DockTabKey): ReactNode => {
    const row = DOCK_PANES[key]!;
    if (key !== "creator" && props.fullLoading) return <p className="ai-pane-note">{LOADING_NOTE}</p>;
    if (key !== "creator" && props.fullFailed) return <p className="ai-pane-note">{NO_TEXT_NOTE}</p>;
    const Panel = row.component;
    const c = context(key);
    return (
      <DockReportProvider report={c.report}>
        <Panel {...(row.props(c) as object)} />
      </DockReportProvider>
    );
  };

  const exportable = isExportable(shownTab);
  const buttons = {
    download: (
      <button
        type="button"
        className="ai-icon-btn ai-download"
        title={fullView && shownTab !== null && !exportable && shownTab !== "creator" ? "当前模块暂不支持导出" : "下载文档（Markdown）"}
        onClick={() => void download()}
      >
        <Icon name="download" size={16} />
      </button>
    ),
    theme: (
      <button type="button" className="ai-icon-btn ai-theme" title={theme === "light" ? "切换为深色模式" : "切换为浅色模式"} onClick={toggleTheme}>
        <Icon name={theme === "light" ? "moon" : "sun"} size={16} />
      </button>
    ),
  };

  const name = shownTab === "creator" ? CREATOR_VIEWS.find((v) => v.key === creatorView)!.label : shownTab ? tabInfo(shownTab).name : "AI 拆解";
  const classes = ["ai-dock", fullView ? "ai-full" : "ai-side"];
  if (theme === "light") classes.push("light");
  if (min) classes.push("ai-min");

  return (
    <div className={classes.join(" ")} data-testid="study-dock" aria-label="AI 面板">
      {min && <DockMarquee status={run.status} tab={shownTab} onClick={restore} />}
      <div className="ai-shell" hidden={min}>
        {fullView && (
          <nav className="ai-nav" aria-label="AI 功能">
            <div className="ai-nav-brand">AI 拆解</div>
            <div className="ai-tabs" role="tablist">
              {listedTabs()
                .filter((t) => !t.settings)
                .map((t) => (
                  <DockTabButton key={t.key} k={t.key} label={t.label} current={shownTab} state={run.status.state} onSelect={select} />
                ))}
              {DOCK_PANES.creator && (
                <div className="ai-subtabs" role="group" aria-label="博主创作">
                  {CREATOR_VIEWS.map((v) => {
                    const on = shownTab === "creator" && creatorView === v.key;
                    return (
                      <button key={v.key} type="button" className={"ai-subtab" + (on ? " on" : "")} aria-pressed={on} data-view={v.key} onClick={() => selectCreatorView(v.key)}>
                        {v.label}
                      </button>
                    );
                  })}
                </div>
              )}
              {listedTabs().some((t) => t.settings) && <div className="ai-tab-group">设置</div>}
              {listedTabs()
                .filter((t) => t.settings)
                .map((t) => (
                  <DockTabButton key={t.key} k={t.key} label={t.label} current={shownTab} state={run.status.state} onSelect={select} />
                ))}
            </div>
            <VersionBadge className="ai-version" />
          </nav>
        )}
        <div className="ai-main">
          {fullView ? (
            <header className="ai-head">
              <div className="ai-head-title">
                <h2>{name}</h2>
                {shownTab && <span className="ai-head-sub">{tabInfo(shownTab).subtitle}</span>}
              </div>
              <StatusCapsule status={run.status} tab={shownTab} modelReady={props.modelReady} justReady={justReady} />
              <div className="ai-head-actions">
                {buttons.download}
                {buttons.theme}
                <button type="button" className="ai-text-btn ai-restore" onClick={() => setFullView(false)}>
                  还原为侧栏
                </button>
                <button type="button" className="ai-text-btn ai-close" onClick={props.onClose}>
                  关闭 AI
                </button>
              </div>
            </header>
          ) : (
            <header className="ai-bar">
              <StatusCapsule status={run.status} tab={shownTab} modelReady={props.modelReady} justReady={justReady} />
              {buttons.download}
              {buttons.theme}
              <button type="button" className="ai-icon-btn ai-minimise" title="最小化" onClick={() => setMin(true)}>
                <Icon name="chevron" size={16} />
              </button>
              <button type="button" className="ai-icon-btn ai-expand" title="全屏展开" onClick={() => setFullView(true)}>
                <Icon name="expand" size={16} />
              </button>
              <button type="button" className="ai-icon-btn ai-close" title="关闭 AI 面板" onClick={props.onClose}>
                <Icon name="close" size={16} />
              </button>
            </header>
          )}
          <DockProgress status={run.status} />
          {!fullView && (
            <div className="ai-side-tabs">
              <button type="button" className="ai-side-tab" onClick={openTools}>
                拆解图书
              </button>
            </div>
          )}
          <div className="ai-content">
            {visited
              .filter((k) => DOCK_PANES[k])
              .map((k) => (
                <section key={k} className="ai-pane" data-tab={k} hidden={k !== shownTab} aria-hidden={k !== shownTab}>
                  {paneBody(k)}
                </section>
              ))}
            {(shownTab === null || !DOCK_PANES[shownTab]) &&
              (run.status.state === "busy" ? <ThinkingNote /> : <p className="ai-pane-note">{fullView ? "从左侧选一个功能" : "点上方「拆解图书」"}</p>)}
          </div>
          <footer className="ai-foot">{brandLine()}</footer>
        </div>
      </div>
      <DockToastLine toast={run.toast} />
      <CreatorProfileDrawer open={styleOpen} onClose={() => setStyleOpen(false)} />
    </div>
  );
}

function DockTabButton(p: { k: DockTabKey; label: string; current: DockTabKey | null; state: string; onSelect(k: DockTabKey): void }) {
  const on = p.k === p.current;
  return (
    <button type="button" role="tab" aria-selected={on} className={"ai-tab" + (on ? " on" : "")} data-tab={p.k} onClick={() => p.onSelect(p.k)}>
      <span className="ai-tab-label">{p.label}</span>
      {on && p.state === "busy" && <span className="ai-spin" aria-label="生成中" />}
      {on && p.state === "done" && <Icon name="check" size={14} />}
    </button>
  );
}
