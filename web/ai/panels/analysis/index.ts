export { AnalysisView, type AnalysisViewProps } from "./AnalysisView";
export { latestAnalysisResult } from "./results";
