// The creator workspace's page-wide state: whether it is open, its view, its book and platform, and two
// one-shot requests (open the batch panel, edit an article). Every change replaces the record, so readers
// compare by identity; nothing of it is stored.
import { useSyncExternalStore } from "react";

export type CreatorView = "studio" | "assets" | "calendar";

export interface CreatorWorkspaceState {
  open: boolean;
  view: CreatorView;
  bookId: string | null;
  /** A platform id of the copy rules' platform list. */
  platform: string;
  /** Raised by one for each batch request. */
  batchReq: number;
  /** The id of an article the studio should load, or empty. */
  editArticleId: string;
}

const INITIAL: CreatorWorkspaceState = { open: false, view: "studio", bookId: null, platform: "xiaohongshu", batchReq: 0, editArticleId: "" };

let state = INITIAL;
const listeners = new Set<() => void>();

function replace(patch: Partial<CreatorWorkspaceState>): void {
  state = { ...state, ...patch };
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // one broken subscriber does not keep the others from hearing
    }
  }
}

export const getCreatorWorkspace = (): CreatorWorkspaceState => state;

export function subscribeCreatorWorkspace(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Opens the workspace; what is not given stays as it was, so a bare call reopens it where it was left. */
export function openCreatorWorkspace(opts: { view?: CreatorView; bookId?: string | null; platform?: string } = {}): void {
  replace({ open: true, view: opts.view ?? state.view, bookId: opts.bookId ?? state.bookId, platform: opts.platform ?? state.platform });
}

export function closeCreatorWorkspace(): void {
  if (state.open) replace({ open: false });
}

export function setCreatorView(view: CreatorView): void {
  if (state.view !== view) replace({ view });
}

export function setCreatorPlatform(platform: string): void {
  if (state.platform !== platform) replace({ platform });
}

export function requestCreatorBatch(): void {
  replace({ batchReq: state.batchReq + 1 });
}

export function editCreatorArticle(id: string): void {
  replace({ editArticleId: id, view: "studio" });
}

export function clearCreatorEditArticle(): void {
  if (state.editArticleId) replace({ editArticleId: "" });
}

/** The current record, re-rendering the component on every change. */
export function useCreatorWorkspace(): CreatorWorkspaceState {
  return useSyncExternalStore(subscribeCreatorWorkspace, getCreatorWorkspace);
}

/** Back to the state of a fresh page (tests). */
export function resetCreatorWorkspace(): void {
  state = INITIAL;
  listeners.clear();
}
