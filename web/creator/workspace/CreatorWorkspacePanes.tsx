// What the workspace's main area shows for each view. The studio, the asset library and the calendar load
// with the first showing of their view.
import type { ReactNode } from "react";

export interface StudioPaneProps {
  bookId?: string;
  onOpenStyle(): void;
}

export interface WorkspacePanes {
  studio(p: StudioPaneProps): ReactNode;
  assets(): ReactNode;
  calendar(): ReactNode;
}

const notYet = (name: string) => <p className="cw-placeholder">{name}</p>;

export const WORKSPACE_PANES: WorkspacePanes = {
  studio: () => notYet("创作工作台"),
  assets: () => notYet("知识库"),
  calendar: () => notYet("发布日历"),
};
