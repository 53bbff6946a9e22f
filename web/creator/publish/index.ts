// Publishing: the publish log, its reading and the calendar.
export {
  METRIC_KEYS,
  deletePublishEntry,
  loadPublishLog,
  markPublishPlanned,
  markPublishPosted,
  overdueEntries,
  schedulePost,
  updatePublishMetrics,
  upsertPublishEntry,
  type MetricKey,
  type PublishEntry,
  type PublishMetrics,
  type PublishPatch,
  type PublishStatus,
  type ScheduleInput,
} from "./log";
export {
  analyzePost,
  compactNumber,
  engagementRate,
  monthGrid,
  percentText,
  publishStats,
  rankBy,
  type CalendarCell,
  type PostReview,
  type PublishRankRow,
  type PublishStats,
} from "./review";
export { PublishCalendar, type CalendarPreset, type PublishCalendarProps } from "./PublishCalendar";
