// What each dock tab shows: one row per tab whose panel exists. A row names the panel's component and
// builds its props from what the dock hands every pane. The dock lists exactly the tabs that have a row
// here (in the order of DOCK_TABS); a panel's owner adds its row when the panel lands.
//
// `reports: false` marks a panel that never reports progress: the dock's status line goes back to its
// ready text as soon as such a tab shows.
import { Suspense, type ComponentType, type ReactNode } from "react";
import type { BookFullText } from "../../formats";
import { MindMapServicesProvider, MindMapView, type MindMapServices } from "../../notes";
import { AccountPanel } from "../../sync";
import { KnowledgePanel } from "../panels/knowledge";
import { aiMindMapServices } from "../panels/mindmap";
import { AnalysisView } from "../panels/analysis";
import { ReviewPanel } from "../panels/cards";
import { QaPanel } from "../panels/qa";
import { StylePage } from "../profile";
import { CreatorStudio } from "../../creator/studio";
import { KnowledgeSheet } from "./KnowledgeSheet";
import { useDockStatus, type DockReport } from "./progress";
import type { CreatorView, DockTabKey } from "./tabs";

/** The book's text as the panes get it: the reader's text named by the dock's title. */
export type DockFullText = BookFullText & { titleForDisplay?: string };

/** What the dock hands every pane. */
export interface PaneContext {
  bookId: string;
  title: string;
  full: DockFullText;
  onJump(blockIdx: number): void;
  onClose(): void;
  /** The dock's seed: only for the tab the dock was opened with. */
  seed?: string;
  /** The dock shows its full view. */
  fullView: boolean;
  report: DockReport;
  /** The creator tab's work view (its sub-tab). */
  creatorView: CreatorView;
  /** Opens the dock's style drawer. */
  openStyle(): void;
}

export interface PaneRow<P = unknown> {
  component: ComponentType<P>;
  props(c: PaneContext): P;
  reports?: boolean;
}

/** A row, typed by its component's props. */
export const pane = <P,>(component: ComponentType<P>, props: (c: PaneContext) => P, reports = true): PaneRow => ({
  component: component as ComponentType<unknown>,
  props,
  reports,
});

const loading = <p className="ai-pane-note">正在载入…</p>;
const Lazy = (p: { children: ReactNode }) => <Suspense fallback={loading}>{p.children}</Suspense>;

/** The study tools' services of the mind map view, its progress told to the dock. */
const mindServices: MindMapServices = { ...aiMindMapServices, useDockStatus };

/** The creator studio for the dock's book; in the full view the dock's sub-tabs choose its work view. */
function CreatorPane(c: PaneContext) {
  return (
    <Lazy>
      <CreatorStudio bookId={c.bookId} onReport={c.report} hideTabs={c.fullView} view={c.fullView ? c.creatorView : undefined} onOpenStyle={c.openStyle} />
    </Lazy>
  );
}

function MindPane(c: PaneContext) {
  return (
    <MindMapServicesProvider services={mindServices}>
      <Lazy>
        <MindMapView embed bookId={c.bookId} title={c.title} full={c.full} onJump={c.onJump} onClose={c.onClose} />
      </Lazy>
    </MindMapServicesProvider>
  );
}

export const DOCK_PANES: Partial<Record<DockTabKey, PaneRow>> = {
  library: pane(KnowledgeSheet, (c) => ({ bookId: c.bookId, title: c.title }), false),
  analysis: pane(AnalysisView, (c) => ({ bookId: c.bookId, title: c.title, full: c.full, onJump: c.onJump, onClose: c.onClose, embed: true, wide: c.fullView })),
  mind: pane(MindPane, (c) => c),
  knowledge: pane(KnowledgePanel, (c) => ({ bookId: c.bookId, title: c.title, full: c.full, onJump: c.onJump, onClose: c.onClose, embed: true })),
  cards: pane(ReviewPanel, (c) => ({ bookId: c.bookId, title: c.title, full: c.full, onJump: c.onJump, onClose: c.onClose, embed: true, report: c.report })),
  qa: pane(QaPanel, (c) => ({ bookId: c.bookId, title: c.title, full: c.full, onJump: c.onJump, onClose: c.onClose, initialQuestion: c.seed })),
  creator: pane(CreatorPane, (c) => c),
  account: pane(AccountPanel, () => ({}), false),
  style: pane(StylePage, () => ({}), false),
};
