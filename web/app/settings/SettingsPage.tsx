// The settings page: a full-screen list of grouped rows in the manner of a phone's settings app, with
// sub-pages behind a back arrow. It keeps its own palette, which follows the system's dark scheme.
import { lazy, Suspense, useEffect, useMemo, useState } from "react";
import { ESCAPE_DIALOG, useEscapeLayer } from "../../ui/keys";
import { repo, type Mark, type ReaderSettings } from "../../store";
import { AccountPanel } from "../../sync";
import type { UpdateState } from "../../host/update";
import type { MetricsSeed } from "../../creator/metrics";
import { RootPage } from "./RootPage";
import { AboutPage, PrivacyPage } from "./AboutPages";
import { StoragePage } from "./StoragePage";
import { MarksPage } from "./MarksPage";
import { PAGE_TITLES, type SettingsPageId } from "./pages";
import "./settings.css";

const StylePage = lazy(() => import("../../ai/profile/StylePage").then((m) => ({ default: m.StylePage })));
const DraftsBox = lazy(() => import("../../creator/metrics/DraftsBox").then((m) => ({ default: m.DraftsBox })));
const MetricsPage = lazy(() => import("../../creator/metrics/MetricsPage").then((m) => ({ default: m.MetricsPage })));
const ContentAssetStats = lazy(() => import("../../creator/metrics/ContentAssetStats").then((m) => ({ default: m.ContentAssetStats })));
const loadContentAssets = () => import("../../creator/metrics/loadContentAssets").then((m) => m.loadContentAssets());


export interface SettingsPageProps {
  open: boolean;
  onClose(): void;
  initialPage?: SettingsPageId;
  settings: ReaderSettings;
  onSettings(next: ReaderSettings): void;
  version: string;
  build: string;
  update: UpdateState;
  onCheckUpdate(): void;
  onFeedback(): void;
  onOpenStore?(): void;
  onExportBook(bookId: string): void;
}

interface Library {
  marks: Mark[];
  titles: Map<string, string>;
}

/** All marks and the listed books' titles; a failing read gives none. */
function readLibrary(): Library {
  const titles = new Map<string, string>();
  try {
    for (const b of repo.listBooks()) titles.set(b.id, b.title);
  } catch {
    // titles stay unknown
  }
  try {
    return { marks: repo.listMarksAll(), titles };
  } catch {
    return { marks: [], titles };
  }
}

export function SettingsPage(props: SettingsPageProps) {
  const { open, onClose, initialPage } = props;
  const [page, setPage] = useState<SettingsPageId>(initialPage ?? "root");
  const [message, setMessage] = useState("");
  const [seed, setSeed] = useState<MetricsSeed | undefined>(undefined);
  const [library, setLibrary] = useState<Library>({ marks: [], titles: new Map() });

  // each opening starts at the asked page, with no clean-up message, and reads the marks again
  useEffect(() => {
    if (!open) return;
    setPage(initialPage ?? "root");
    setMessage("");
    setLibrary(readLibrary());
  }, [open, initialPage]);

  useEscapeLayer(open, () => (page === "root" ? onClose() : setPage("root")), ESCAPE_DIALOG);

  const assetsLoader = useMemo(() => loadContentAssets, []);
  if (!open) return null;

  const sub = page !== "root";
  return (
    <div className="set-page" role="dialog" aria-label="设置" data-testid="settings-page" data-page={page}>
      <header className="set-head">
        {sub && (
          <button type="button" className="set-head-btn set-back" aria-label="返回" onClick={() => setPage("root")}>
            ‹
          </button>
        )}
        <h2 className="set-title">{PAGE_TITLES[page]}</h2>
        <button type="button" className="set-head-btn set-close" aria-label="关闭设置" onClick={onClose}>
          ×
        </button>
      </header>
      <div className="set-body" key={page}>
        <div className="set-inner">
          <Suspense fallback={<p className="set-empty">正在加载…</p>}>
            {page === "root" && (
              <RootPage
                settings={props.settings}
                onSettings={props.onSettings}
                marks={library.marks}
                version={props.version}
                go={setPage}
                onOpenStore={props.onOpenStore}
              />
            )}
            {page === "account" && (
              <div className="set-group set-padded">
                <AccountPanel />
              </div>
            )}
            {page === "style" && <StylePage />}
            {page === "drafts" && (
              <DraftsBox
                onGoMetrics={(d) => {
                  setSeed({ token: Date.now(), draftId: d.id, title: d.title, platform: d.platform, publishedAt: d.scheduledAt || Date.now() });
                  setPage("metrics");
                }}
              />
            )}
            {page === "metrics" && <MetricsPage seed={seed} />}
            {page === "assets" && <ContentAssetStats load={assetsLoader} onExportBook={props.onExportBook} />}
            {page === "storage" && <StoragePage message={message} onMessage={setMessage} />}
            {page === "marks" && <MarksPage marks={library.marks} titles={library.titles} />}
            {page === "about" && (
              <AboutPage
                version={props.version}
                build={props.build}
                update={props.update}
                onCheckUpdate={props.onCheckUpdate}
                onFeedback={props.onFeedback}
                go={setPage}
              />
            )}
            {page === "privacy" && <PrivacyPage />}
          </Suspense>
        </div>
      </div>
    </div>
  );
}
