// The creator workspace's screen: a side navigation (knowledge library, publishing calendar, the platforms,
// batch drafting, style settings, exit) and the main area with the studio, the library or the calendar.
import { Suspense, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { CreatorProfileDrawer } from "../../ai/profile";
import { repo } from "../../store";
import { useEscapeLayer } from "../../ui/keys";
import { PLATFORMS, getPlatform, type Platform } from "../platforms";
import { closeCreatorWorkspace, openCreatorWorkspace, requestCreatorBatch, setCreatorView, useCreatorWorkspace, type CreatorView } from "./state";
import { WORKSPACE_PANES } from "./CreatorWorkspacePanes";
import "./CreatorWorkspace.css";

export const PRIMARY_PLATFORMS = ["xiaohongshu", "douyin", "wechat", "zhihu"] as const;

/** The platforms behind "更多平台", in the table's order. */
export const morePlatforms = (): Platform[] => PLATFORMS.filter((p) => !(PRIMARY_PLATFORMS as readonly string[]).includes(p.id));

const VIEW_TITLES: Record<Exclude<CreatorView, "studio">, string> = { assets: "知识库", calendar: "发布日历" };

export function CreatorWorkspaceView() {
  const ws = useCreatorWorkspace();
  const [books] = useState(() => repo.listBooks());
  const [more, setMore] = useState(false);
  const [styleOpen, setStyleOpen] = useState(false);
  useEscapeLayer(true, closeCreatorWorkspace);

  const platform = getPlatform(ws.platform);
  const book = ws.bookId ? books.find((b) => b.id === ws.bookId) : undefined;
  const studio = ws.view === "studio";
  const title = ws.view === "studio" ? (book ? "《" + book.title + "》" : platform.name + "工作区") : VIEW_TITLES[ws.view];

  const platformButton = (p: Platform) => {
    const on = studio && p.id === platform.id;
    return (
      <button
        key={p.id}
        type="button"
        className={"cw-nav-item cw-platform" + (on ? " on" : "")}
        data-platform={p.id}
        style={on ? { color: p.accent } : undefined}
        onClick={() => openCreatorWorkspace({ platform: p.id, view: "studio" })}
      >
        <i className="cw-dot" style={{ background: p.accent }} />
        {p.name}
      </button>
    );
  };
  const viewButton = (view: CreatorView, label: string) => (
    <button type="button" className={"cw-nav-item" + (ws.view === view ? " on" : "")} onClick={() => setCreatorView(view)}>
      {label}
    </button>
  );

  const panes = WORKSPACE_PANES;
  let body: ReactNode;
  if (studio) body = panes.studio({ bookId: ws.bookId ?? undefined, onOpenStyle: () => setStyleOpen(true) });
  else if (ws.view === "assets") body = panes.assets();
  else body = panes.calendar();

  return createPortal(
    <div className="cw-root" data-testid="creator-workspace" role="dialog" aria-modal="true" aria-label="创作">
      <nav className="cw-nav" aria-label="创作">
        <div className="cw-brand">创作</div>
        {viewButton("assets", "知识库")}
        {viewButton("calendar", "发布日历")}
        <hr className="cw-sep" />
        <div className="cw-label">平台</div>
        {PRIMARY_PLATFORMS.map((id) => platformButton(getPlatform(id)))}
        <button type="button" className="cw-nav-item cw-more" aria-expanded={more} onClick={() => setMore(!more)}>
          {more ? "收起更多" : "更多平台"}
        </button>
        {more && morePlatforms().map(platformButton)}
        {studio && (
          <button type="button" className="cw-nav-item cw-batch" title="一次在多个平台各出 3 条" onClick={requestCreatorBatch}>
            <span aria-hidden="true">⇄</span> 批量出稿
          </button>
        )}
        <div className="cw-foot">
          <button type="button" className="cw-nav-item" title="定位 / 读者 / 腔调 / 口头禅 / 署名" onClick={() => setStyleOpen(true)}>
            风格设置
          </button>
          <div className="cw-note">阅读器在后台</div>
          <button type="button" className="cw-nav-item cw-exit" title="快捷键 Esc" onClick={closeCreatorWorkspace}>
            退出
          </button>
        </div>
      </nav>
      <main className="cw-main">
        <header className="cw-head">
          <button type="button" className="cw-back" title="退出工作台，回到阅读器（阅读位置与进度都不会丢）" onClick={closeCreatorWorkspace}>
            <span aria-hidden="true">←</span> 返回阅读
          </button>
          <h1 className="cw-title">{title}</h1>
          {studio && book && <span className="cw-sub">{platform.name}</span>}
        </header>
        <div className="cw-body">
          <Suspense fallback={<p className="cw-placeholder">正在载入…</p>}>{body}</Suspense>
        </div>
      </main>
      <CreatorProfileDrawer open={styleOpen} onClose={() => setStyleOpen(false)} />
    </div>,
    document.body,
  );
}
