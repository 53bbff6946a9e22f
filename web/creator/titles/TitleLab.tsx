// The title lab: title formulas and topic angles filled from the book, rated by checkTitle; the chosen
// title goes back to the caller.
import { useMemo, useState } from "react";
import { TITLE_RISK_LABELS, checkTitle, type TitleCheck } from "./checkTitle";
import { TITLE_FORMULAS, TOPIC_ANGLES, fillTitleTemplate, type TitleSlots } from "./formulas";
import "./titles.css";

export interface TitleLabProps {
  platform: string;
  bookTitle: string;
  quotes: readonly string[];
  onUse(title: string): void;
}

const MAX_CANDIDATES = 8;
const ALL_FORMULAS = TITLE_FORMULAS.map((f) => f.id);

function RiskTag({ check }: { check: TitleCheck }) {
  return <span className={`tl-risk tl-risk-${check.risk}`}>{TITLE_RISK_LABELS[check.risk]}</span>;
}

export function TitleLab({ platform, bookTitle, quotes, onUse }: TitleLabProps) {
  const [open, setOpen] = useState(false);
  const [used, setUsed] = useState("");
  const [book, setBook] = useState(bookTitle);
  const [pain, setPain] = useState("");
  const [audience, setAudience] = useState("");
  const [gain, setGain] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(() => new Set(ALL_FORMULAS));
  const slots: TitleSlots = useMemo(() => ({ book, quotes, pain, audience, gain }), [book, quotes, pain, audience, gain]);

  const candidates = useMemo(() => {
    const seen = new Set<string>();
    const out: { title: string; check: TitleCheck; formula: (typeof TITLE_FORMULAS)[number] }[] = [];
    for (const formula of TITLE_FORMULAS) {
      if (out.length >= MAX_CANDIDATES) break;
      if (!selected.has(formula.id)) continue;
      const title = fillTitleTemplate(formula.template, slots);
      if (seen.has(title)) continue;
      seen.add(title);
      out.push({ title, check: checkTitle(title, platform), formula });
    }
    return out;
  }, [selected, slots, platform]);

  const angles = useMemo(
    () => TOPIC_ANGLES.map((angle) => {
      const title = fillTitleTemplate(angle.template, slots);
      return { angle, title, check: checkTitle(title, platform) };
    }),
    [slots, platform],
  );

  const use = (title: string) => {
    setUsed(title);
    onUse(title);
  };
  const toggle = (id: string) =>
    setSelected((prev) => {
      const next = new Set(prev);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  return (
    <div className="tl-lab" data-testid="title-lab">
      <div className="tl-bar">
        <button type="button" className="tl-toggle" onClick={() => setOpen((v) => !v)}>
          {open ? "收起标题实验室" : "打开标题实验室（公式库 + 选题角度）"}
        </button>
        {used && <span className="tl-used">已回填：{used}</span>}
      </div>
      {open && (
        <div className="tl-body">
          <div className="tl-inputs">
            <label>
              <span>书名</span>
              <input value={book} placeholder="如：被讨厌的勇气" onChange={(e) => setBook(e.target.value)} />
            </label>
            <label>
              <span>痛点（可选）</span>
              <input value={pain} placeholder="如：总是读不完" onChange={(e) => setPain(e.target.value)} />
            </label>
            <label>
              <span>人群（可选）</span>
              <input value={audience} placeholder="如：30 岁上班族" onChange={(e) => setAudience(e.target.value)} />
            </label>
            <label>
              <span>收获（可选）</span>
              <input value={gain} placeholder="如：原来的常识" onChange={(e) => setGain(e.target.value)} />
            </label>
          </div>
          <div className="tl-section-head">
            <strong>标题公式（勾选后生成）</strong>
            <button type="button" className="tl-link" onClick={() => setSelected(new Set(ALL_FORMULAS))}>
              全选
            </button>
            <button type="button" className="tl-link" onClick={() => setSelected(new Set())}>
              清空
            </button>
          </div>
          <div className="tl-chips">
            {TITLE_FORMULAS.map((f) => (
              <button key={f.id} type="button" className={`tl-chip${selected.has(f.id) ? " on" : ""}`} aria-pressed={selected.has(f.id)} title={f.bestFor} onClick={() => toggle(f.id)}>
                {f.name}
              </button>
            ))}
          </div>
          <ul className="tl-candidates">
            {candidates.map(({ title, check, formula }) => (
              <li key={title} className={`tl-candidate tl-cand-${check.risk}`}>
                <div className="tl-cand-title">{title}</div>
                <div className="tl-cand-meta">
                  <RiskTag check={check} />
                  <span className="tl-score">{check.score}</span>
                  <span>{formula.name}</span>
                  <span>
                    {check.length}/{check.lengthLimit} 字
                  </span>
                  {check.hooks.map((h) => (
                    <span key={h} className="tl-hook">
                      {h}
                    </span>
                  ))}
                </div>
                {check.issues.length > 0 && <div className="tl-issues">{check.issues.join(" · ")}</div>}
                <div className="tl-best">适用：{formula.bestFor}</div>
                <button type="button" className="tl-use" onClick={() => use(title)}>
                  使用
                </button>
              </li>
            ))}
          </ul>
          <div className="tl-section-head">
            <strong>选题角度（点一下直接出标题）</strong>
          </div>
          <div className="tl-angles">
            {angles.map(({ angle, title, check }) => (
              <button key={angle.id} type="button" className="tl-angle" onClick={() => use(title)}>
                <span className="tl-angle-name">{angle.name}</span>
                <span className="tl-angle-hint">{angle.hint}</span>
                <span className="tl-angle-title">{title}</span>
                <RiskTag check={check} />
              </button>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
