// The creator's records after export: the drafts box, the metrics page and the content-asset statistics.
export { listMetrics, removeMetrics, saveMetrics, METRICS_KEY, type PostMetrics, type MetricsFields } from "./metricsStore";
export { summarizeMetrics, metricsByHour, bestHours, metricsByPlatform, metricsByDay, formatRate, type MetricsSummary, type HourBucket, type DayBucket } from "./metricsStats";
export { buildContentAssets, type AssetRow, type AssetSummary, type ContentAssets, type ContentAssetInput } from "./contentAssets";
export type { MetricsSeed } from "./MetricsPage";
