// The numbers of one posted entry, each stored as soon as it changes.
import type { MetricKey, PublishMetrics } from "./log";

const FIELDS: readonly [MetricKey, string][] = [
  ["views", "曝光"],
  ["watched", "观看"],
  ["avgSeconds", "时长s"],
  ["likes", "赞"],
  ["collects", "藏"],
  ["comments", "评"],
  ["follows", "涨粉"],
];

export function MetricsForm({ metrics, onChange }: { metrics: PublishMetrics; onChange(key: MetricKey, value: string): void }) {
  return (
    <div className="pc-metrics-form" data-testid="pc-metrics-form">
      {FIELDS.map(([key, label]) => (
        <label key={key} className="pc-metric-field">
          <span>{label}</span>
          <input type="number" min={0} placeholder="0" value={metrics[key] ?? ""} onChange={(e) => onChange(key, e.target.value)} />
        </label>
      ))}
    </div>
  );
}
