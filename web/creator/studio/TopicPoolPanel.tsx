// The topic pool: strategy order, selection, re-titling, and the generate and schedule-all buttons.
import type { StudioController } from "./controller";
import { orderTopics, type TopicStrategyId } from "../bank";
import { generateCopies, openTopic, retitle, scheduleAll, suits, toggleAllTopics, toggleTopic } from "./copyFlow";
import { isBusy, type StudioState } from "./state";

export function TopicPoolPanel({ ctrl, st }: { ctrl: StudioController; st: StudioState }) {
  const s = ctrl.s;
  const pool = st.analysis!.pool;
  const ordered = orderTopics(pool.items, st.strategy as TopicStrategyId);
  const groups: (typeof ordered)[] = [];
  for (let i = 0; i < ordered.length; i += 5) groups.push(ordered.slice(i, i + 5));
  const all = pool.items.length > 0 && pool.items.every((t) => st.selected.includes(t.id));
  const hasCopies = (st.copies[st.platform]?.length ?? 0) > 0;
  const editing = hasCopies ? st.copyTopicIds[st.platform]?.[st.index] : undefined;
  return (
    <section className="cs-pool" data-testid="cs-pool">
      <div className="cs-sec-head">
        <b>选题池</b>
        <span className="cs-count">
          已选 {st.selected.length} / {pool.items.length}
        </span>
        <div className="cs-strategies">
          {s.strategies.map((x) => (
            <button type="button" key={x.id} className={`cs-chip${x.id === st.strategy ? " on" : ""}`} onClick={() => ctrl.set({ strategy: x.id })}>
              {x.label}
            </button>
          ))}
        </div>
        <button type="button" className="cs-btn" data-testid="cs-pool-redo" disabled={st.retitling} title="不重新拆书，让模型按「具体的人 + 具体处境」把这些标题重写一遍" onClick={() => void retitle(ctrl)}>
          {st.retitling ? "重拟中…" : "重拟选题"}
        </button>
        <button type="button" className="cs-btn" onClick={() => toggleAllTopics(ctrl)}>
          {all ? "清空" : "全选"}
        </button>
      </div>
      {!pool.rich && <div className="cs-warn">选题偏少（{pool.items.length}/8）</div>}
      {groups.map((g, gi) => (
        <div className="cs-pool-grid" key={gi}>
          {g.map((t) => {
            const on = st.selected.includes(t.id);
            return (
              <div key={t.id} className={`cs-topic${on ? " on" : ""}${suits(t, st.platform) ? "" : " dim"}`}>
                <input type="checkbox" checked={on} aria-label={s.topicDisplayTitle(t)} onChange={() => toggleTopic(ctrl, t.id)} />
                <button type="button" className="cs-topic-text" onClick={() => openTopic(ctrl, t.id)}>
                  <span className="cs-topic-title">{s.topicDisplayTitle(t)}</span>
                  <span className="cs-topic-type">{t.type}</span>
                  {t.id === editing && <span className="cs-topic-flag">编辑中</span>}
                </button>
              </div>
            );
          })}
        </div>
      ))}
      <div className="cs-pool-foot">
        {hasCopies && (
          <button type="button" className="cs-btn" data-testid="cs-schedule-all" onClick={() => scheduleAll(ctrl)}>
            排进发布日历
          </button>
        )}
        <button type="button" className="cs-btn primary" data-testid="cs-generate" disabled={isBusy(st) || !st.selected.length} onClick={() => void generateCopies(ctrl, st.platform)}>
          {hasCopies ? "重新生成文案" : "生成文案"}
        </button>
      </div>
    </section>
  );
}
