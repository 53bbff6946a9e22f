// What the workspace's main area shows for each view. The studio, the asset library and the calendar load
// with the first showing of their view.
import { lazy, type ReactNode } from "react";
import { AssetLibrary } from "../library";
import { CreatorStudio } from "../studio";
import { editCreatorArticle, openCreatorWorkspace } from "./state";

const PublishCalendar = lazy(() => import("../publish/PublishCalendar").then((m) => ({ default: m.PublishCalendar })));

export interface StudioPaneProps {
  bookId?: string;
  onOpenStyle(): void;
}

export interface WorkspacePanes {
  studio(p: StudioPaneProps): ReactNode;
  assets(): ReactNode;
  calendar(): ReactNode;
}

export const WORKSPACE_PANES: WorkspacePanes = {
  // keyed by book, so another book starts the studio afresh
  studio: (p) => <CreatorStudio key={p.bookId ?? ""} bookId={p.bookId} hideTabs onOpenStyle={p.onOpenStyle} />,
  // a book opened from the library becomes the workspace's book; an article is edited in the studio of its book
  assets: () => (
    <AssetLibrary
      onOpen={(bookId) => openCreatorWorkspace({ bookId, view: "studio" })}
      onEditArticle={(article) => {
        openCreatorWorkspace({ bookId: article.bookId || undefined, view: "studio" });
        editCreatorArticle(article.id);
      }}
    />
  ),
  calendar: () => <PublishCalendar />,
};
