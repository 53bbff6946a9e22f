// The metrics page's figures: the summary cards, the best hour with its 24 bars, the last 14 days and the
// platforms side by side.
import { DRAFT_PLATFORM_LABELS } from "../drafts";
import type { PostMetrics } from "./metricsStore";
import { barHeights, bestHours, formatRate, metricsByDay, metricsByHour, metricsByPlatform, RELIABLE_HOUR_COUNT, summarizeMetrics } from "./metricsStats";

export const grouped = (n: number) => n.toLocaleString("zh-CN");
export const platformLabel = (p: string) => (DRAFT_PLATFORM_LABELS as Record<string, string>)[p] ?? p;

interface Bar {
  key: string | number;
  value: number;
  count: number;
  label?: string;
  tip: string;
  best?: boolean;
}

function Bars({ bars, testId }: { bars: Bar[]; testId: string }) {
  const heights = barHeights(bars);
  return (
    <div className="mx-bars" data-testid={testId}>
      {bars.map((b, i) => (
        <div key={b.key} className="mx-bar-col" title={b.tip}>
          <div className="mx-bar-slot">
            <div className={"mx-bar" + (b.count ? "" : " zero") + (b.best ? " best" : "")} style={b.count ? { height: `${heights[i]}%` } : undefined} />
          </div>
          <span className="mx-bar-label">{b.label ?? ""}</span>
        </div>
      ))}
    </div>
  );
}

export function MetricsFigures({ entries }: { entries: PostMetrics[] }) {
  const total = summarizeMetrics(entries);
  const hours = metricsByHour(entries);
  const best = bestHours(hours);
  const days = metricsByDay(entries, 14);
  const platforms = metricsByPlatform(entries);
  return (
    <>
      <div className="mx-cards">
        {[
          ["篇数", String(total.count)],
          ["总阅读", grouped(total.views)],
          ["互动率", formatRate(total.rate)],
          ["涨粉", grouped(total.followers)],
        ].map(([label, value]) => (
          <div key={label} className="mx-card">
            <span className="mx-card-value">{value}</span>
            <span className="mx-card-label">{label}</span>
          </div>
        ))}
      </div>
      <section className="mx-section">
        <h4>最佳发布时段</h4>
        <p className="mx-best" data-testid="mx-best">
          {best
            ? `阅读最高：${best.byViews.hour}:00（均 ${best.byViews.avgViews} 阅读）` +
              (best.byRate.hour !== best.byViews.hour ? ` · 互动率最高：${best.byRate.hour}:00（${formatRate(best.byRate.avgRate)}）` : "")
            : `样本不足：每个时段至少要有 ${RELIABLE_HOUR_COUNT} 篇才给推荐，否则「发过一篇爆了」就会被误当成最佳时间。`}
        </p>
        <Bars
          testId="mx-hours"
          bars={hours.map((h) => ({
            key: h.hour,
            value: h.avgViews,
            count: h.count,
            label: h.hour % 6 === 0 ? String(h.hour) : "",
            best: best?.byViews.hour === h.hour,
            tip: `${h.hour}:00 · ${h.count} 篇 · 均 ${h.avgViews} 阅读 · 互动 ${formatRate(h.avgRate)}`,
          }))}
        />
      </section>
      <section className="mx-section">
        <h4>最近 14 天</h4>
        <Bars testId="mx-days" bars={days.map((d) => ({ key: d.label, value: d.views, count: d.count, label: d.label, tip: `${d.label} · ${d.count} 篇 · ${d.views} 阅读` }))} />
      </section>
      {platforms.length > 1 && (
        <section className="mx-section">
          <h4>平台对比</h4>
          {platforms.map((p) => (
            <div key={p.platform} className="mx-platform">
              <strong>{platformLabel(p.platform)}</strong>
              <span>
                {p.count} 篇 · 均 {p.avgViews} 阅读
              </span>
              <span className="mx-rate">{formatRate(p.rate)}</span>
            </div>
          ))}
        </section>
      )}
    </>
  );
}
