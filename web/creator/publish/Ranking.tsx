// "回流诊断": the platform and the topic type with the most interactions per post, and bars for the first
// five topic types.
import { getPlatform } from "../platforms";
import type { PublishEntry } from "./log";
import { rankBy, type PublishRankRow, type PublishStats } from "./review";

const numbers = (r: PublishRankRow) => `${r.posts} 篇 · 均互动 ${r.avgInteractions}`;

export function Ranking({ log, stats }: { log: readonly PublishEntry[]; stats: PublishStats }) {
  const topics = rankBy("topicType", log).slice(0, 5);
  const top = Math.max(1, topics[0]?.avgInteractions ?? 0);
  return (
    <section className="pc-rank" data-testid="pc-rank">
      <h4>回流诊断</h4>
      {stats.bestPlatform && (
        <div className="pc-best">
          <span className="pc-dim">最出量的平台</span>
          <b>{getPlatform(stats.bestPlatform.key).name}</b>
          <span className="pc-dim">{numbers(stats.bestPlatform)}</span>
        </div>
      )}
      {stats.bestTopicType && (
        <div className="pc-best">
          <span className="pc-dim">最能打的选题</span>
          <b>{stats.bestTopicType.label}</b>
          <span className="pc-dim">{numbers(stats.bestTopicType)}</span>
        </div>
      )}
      {topics.map((r) => (
        <div key={r.key} className="pc-bar-row">
          <span className="pc-bar-label">{r.label}</span>
          <span className="pc-bar">
            <i style={{ width: `${Math.min(100, (r.avgInteractions / top) * 100)}%` }} />
          </span>
          <span className="pc-bar-value">{r.avgInteractions}</span>
        </div>
      ))}
    </section>
  );
}
