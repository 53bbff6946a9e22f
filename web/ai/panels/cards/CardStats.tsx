// The "统计" tab.
import type { ReviewStats } from "./schedule";

export function CardStats({ stats }: { stats: ReviewStats }) {
  const items: [string, string | number][] = [
    ["总卡片", stats.total],
    ["未学过", stats.newCards],
    ["待复习", stats.due],
    ["已暂停", stats.suspended],
    ["正确率", stats.accuracy === null ? "—" : Math.round(stats.accuracy * 1000) / 10 + "%"],
    ["平均难度因子", stats.avgEase.toFixed(2)],
  ];
  return (
    <div className="rc-stats">
      <dl className="rc-stat-grid">
        {items.map(([label, value]) => (
          <div key={label} className="rc-stat">
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      <p className="rc-stat-note">
        正确率 = (总复习次数 − 答错次数) / 总复习次数，只统计真实作答，不用划线数之类的东西替代。 难度因子 2.5 是中位起点，答对了上升、答错了下降（区间 1.3–2.8）。
      </p>
    </div>
  );
}
