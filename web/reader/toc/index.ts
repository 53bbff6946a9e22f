// The table of contents panel and its state.
export { TocPanel, type TocPanelProps } from "./TocPanel";
export { useToc, tocOpenAtStart, type TocState } from "./useToc";
export { branchKeys, tocJumpPage, isTocEntryActive } from "./tocTree";
