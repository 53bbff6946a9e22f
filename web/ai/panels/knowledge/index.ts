export { KnowledgePanel, type KnowledgePanelProps } from "./KnowledgePanel";
export { frameworkFromAssets, mindMapFromAssets, summaryFromAssets } from "./fromAssets";
export { latestKnowledgeFramework } from "./latest";
