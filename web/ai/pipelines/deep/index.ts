// The expert deep analysis: the cloud's chapter breakdown when signed in, else the local two-stage pipeline.
import { isLoggedIn } from "../../../sync/auth";
import type { ExpertId } from "../../domains";
import type { BookFullTextWithTitle, PipelineProgress } from "../types";
import { cloudDeepAnalysis } from "./cloud";
import { localDeepAnalysis } from "./local";
import type { ExpertAnalysis } from "./types";

export { parseAnalysisMarkdown } from "./parse";
export { expertPrompt } from "./prompt";
export { DEEP_MSG, type AnalysisSection, type ExpertAnalysis } from "./types";

export function runDeepAnalysis(full: BookFullTextWithTitle, expertId: ExpertId, onProgress?: PipelineProgress | null, onDelta?: (piece: string) => void): Promise<ExpertAnalysis> {
  return (isLoggedIn() ? cloudDeepAnalysis : localDeepAnalysis)(full, expertId, onProgress, onDelta);
}
