// Test-only page (never part of the production build): mounts the analysis view in a dock-sized column.
// The end-to-end test signs in with a token of the loopback cloud served beside the page, stores a book's
// materials when it wants them, and mounts the view through window.qmAnalysis.
import { createRoot, type Root } from "react-dom/client";
import type { BookFullText } from "../../../formats";
import { SECRET_KEYS, removeSecret, setSecret } from "../../../host/secrets";
import { saveBookAnalysis, type BookAnalysis } from "../../../ai/cache";
import { AnalysisView, latestAnalysisResult } from "../../../ai/panels/analysis";
import type { ExpertAnalysis } from "../../../ai/pipelines";

export interface AnalysisMount {
  bookId: string;
  title: string;
  full: BookFullText;
  /** A token of the loopback cloud; none: signed out. */
  token?: string;
  analysis?: BookAnalysis;
  /** The dock's full view: the expert chooser shows, the column is wider. */
  wide?: boolean;
}

export interface AnalysisHarness {
  mount(o: AnalysisMount): Promise<void>;
  latest(bookId: string): ExpertAnalysis | null;
}

declare global {
  interface Window {
    qmAnalysis: AnalysisHarness;
  }
}

let root: Root | null = null;

window.qmAnalysis = {
  async mount(o) {
    localStorage.clear();
    if (o.token) await setSecret(SECRET_KEYS.syncToken, o.token);
    else await removeSecret(SECRET_KEYS.syncToken);
    if (o.analysis) saveBookAnalysis(o.analysis);
    root?.unmount();
    const el = document.getElementById("root")!;
    el.style.width = o.wide ? "860px" : "420px";
    root = createRoot(el);
    root.render(<AnalysisView embed wide={o.wide} bookId={o.bookId} title={o.title} full={{ ...o.full, titleForDisplay: o.title }} onJump={() => {}} onClose={() => {}} />);
  },
  latest: latestAnalysisResult,
};
document.title = "analysis ready";
