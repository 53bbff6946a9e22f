// Drafts: the drafts box store and the draft editor.
export { addDays, formatDay, parseDay, startOfDay } from "./days";
export {
  DRAFT_PLATFORM_LABELS,
  DRAFT_STATUS_LABELS,
  draftCounts,
  dueDrafts,
  groupDrafts,
  listDrafts,
  markDraftPosted,
  removeDraft,
  saveDraft,
  sortDrafts,
  unmarkDraftPosted,
  type Draft,
  type DraftCounts,
  type DraftGroups,
  type DraftPlatform,
  type DraftStatus,
} from "./store";
export { DraftEditor, type DraftEditorProps } from "./DraftEditor";
export { POLISH_MODES, type DraftVersion, type ReplaceRequest } from "./editorText";
