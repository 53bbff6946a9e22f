// The creator section: platform tabs, the batch panel and the six flow steps.
import type { CSSProperties } from "react";
import { Icon, ICON_NAMES, type IconName } from "../../ui/Icon";
import type { StudioController } from "./controller";
import { batchGenerate, toggleBatchPlatform } from "./copyFlow";
import { isBusy, type StudioState } from "./state";

const STEPS = ["选平台", "选题池", "自动创作", "合规导出", "自动配图", "资料库"] as const;

export function flowSteps(st: StudioState): boolean[] {
  return [st.platformChosen, st.selected.length > 0, (st.copies[st.platform]?.length ?? 0) > 0, st.flags.exported, st.flags.art, st.flags.saved];
}

export function BlogSection({ ctrl, st }: { ctrl: StudioController; st: StudioState }) {
  const s = ctrl.s;
  const done = flowSteps(st);
  const current = done.indexOf(false);
  const pool = st.analysis?.pool;
  const busy = isBusy(st);
  const n = st.batchPlatforms.length;
  return (
    <section className="cs-blog" data-testid="cs-blog">
      <div className="cs-sec-head">
        <b>博主创作</b>
        <span className="cs-hint">选平台 → 选题池 → 自动创作 → 合规导出 → 自动配图 → 存资料库</span>
      </div>
      <div className="cs-platforms" role="tablist">
        {s.platforms.map((p) => {
          const on = p.id === st.platform;
          return (
            <button
              type="button"
              role="tab"
              aria-selected={on}
              key={p.id}
              className={`cs-ptab${on ? " on" : ""}`}
              style={on ? ({ "--cs-accent": p.accent } as CSSProperties) : undefined}
              title={p.hint}
              onClick={() => ctrl.set({ platform: p.id, index: 0, platformChosen: true })}
            >
              {ICON_NAMES.includes(p.iconName as IconName) && <Icon name={p.iconName as IconName} size={15} />}
              {p.name}
            </button>
          );
        })}
        <button type="button" className={`cs-ptab cs-batch-toggle${st.batchOpen ? " on" : ""}`} title="一次给多个平台出稿" onClick={() => ctrl.set({ batchOpen: !st.batchOpen })}>
          批量
        </button>
      </div>
      {st.batchOpen && (
        <div className="cs-batch" data-testid="cs-batch">
          <div className="cs-hint">勾选平台，每个平台各出 3 条。会连续调用，约 1-3 分钟。</div>
          <div className="cs-batch-list">
            {s.platforms.map((p) => (
              <label key={p.id} className="cs-check">
                <input type="checkbox" checked={st.batchPlatforms.includes(p.id)} onChange={() => toggleBatchPlatform(ctrl, p.id)} />
                {p.name}
              </label>
            ))}
          </div>
          <button type="button" className="cs-btn primary" data-testid="cs-batch-run" disabled={busy || !n || !pool} onClick={() => void batchGenerate(ctrl)}>
            {pool ? `开始批量出稿 · 已选 ${n} 个平台` : "先拆解，才有选题可批量出稿"}
          </button>
          {st.batchNote && <span className="cs-hint">{st.batchNote}</span>}
        </div>
      )}
      <ol className="cs-flow">
        {STEPS.map((label, i) => (
          <li key={label} className={done[i] ? "is-done" : i === current ? "is-current" : ""}>
            <span className="cs-flow-mark">{done[i] ? "✓" : i + 1}</span>
            {label}
          </li>
        ))}
      </ol>
    </section>
  );
}
