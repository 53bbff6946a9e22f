// Study panel frames, the AI progress display and the brand lines.
export { DockFrame, EmptyNote, StudyViewFrame, type DockFrameProps, type FrameTab, type StudyViewFrameProps } from "./frames";
export { AiProgressBar, type AiProgressBarProps } from "./AiProgressBar";
export { useAiProgress, type AiProgressHandle, type AiProgressState } from "./useAiProgress";
export { progressPercent, remainingSeconds } from "./progress";
export { brandLine, downloadPageUrl } from "./brand";
export { BRAND, type BrandRecord } from "../../notes/structured";
export { nextFrame } from "./nextFrame";
