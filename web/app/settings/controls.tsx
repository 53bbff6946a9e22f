// The settings page's building blocks: grouped rows, a slider over a drawn track, colour swatches and pills.
import type { ReactNode } from "react";
import { Icon, type IconName } from "../../ui/Icon";

export function SetGroup({ title, testId, children }: { title?: string; testId?: string; children: ReactNode }) {
  return (
    <section className="set-section">
      {title && <h3 className="set-group-title">{title}</h3>}
      <div className="set-group" data-testid={testId}>
        {children}
      </div>
    </section>
  );
}

export interface SetRowProps {
  icon: IconName;
  label: string;
  sub?: ReactNode;
  value?: ReactNode;
  chevron?: boolean;
  danger?: boolean;
  onClick?(): void;
  testId?: string;
}

/** A button when it has an action, else a static row. */
export function SetRow({ icon, label, sub, value, chevron, danger, onClick, testId }: SetRowProps) {
  const body = (
    <>
      <span className="set-row-icon">
        <Icon name={icon} size={19} strokeWidth={1.8} />
      </span>
      <span className="set-row-main">
        <strong className="set-row-label">{label}</strong>
        {sub !== undefined && sub !== "" && <span className="set-row-sub">{sub}</span>}
      </span>
      {value !== undefined && value !== "" && <span className="set-row-value">{value}</span>}
      {chevron && (
        <span className="set-row-chev" aria-hidden="true">
          ›
        </span>
      )}
    </>
  );
  const cls = "set-row" + (danger ? " danger" : "");
  return onClick ? (
    <button type="button" className={cls} onClick={onClick} data-testid={testId}>
      {body}
    </button>
  ) : (
    <div className={cls} data-testid={testId}>
      {body}
    </div>
  );
}

export interface SetSliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  unit?: string;
  onChange(v: number): void;
}

/** Where the fill and the knob sit, in % of the track, clamped to 0–100. */
export function sliderPercent(value: number, min: number, max: number): number {
  const p = max > min ? ((value - min) / (max - min)) * 100 : 0;
  return Math.min(100, Math.max(0, p));
}

export function formatSliderValue(value: number, step: number): string {
  return step < 1 ? value.toFixed(1) : String(Math.round(value));
}

export function SetSlider({ label, value, min, max, step, unit = "", onChange }: SetSliderProps) {
  const p = sliderPercent(value, min, max);
  return (
    <div className="set-ctl set-slider">
      <div className="set-ctl-head">
        <span>{label}</span>
        <span className="set-ctl-value">
          {formatSliderValue(value, step)}
          {unit}
        </span>
      </div>
      <div className="set-track">
        <div className="set-track-bar" aria-hidden="true">
          <div className="set-track-fill" style={{ width: `${p}%` }} />
          <div className="set-track-knob" style={{ left: `${p}%` }} />
        </div>
        <input type="range" aria-label={label} min={min} max={max} step={step} value={value} onChange={(e) => onChange(Number(e.target.value))} />
      </div>
    </div>
  );
}

export interface Choice<V extends string> {
  v: V;
  label: string;
  color?: string;
}

interface ChoiceProps<V extends string> {
  label: string;
  value: V | undefined;
  options: readonly Choice<V>[];
  onChange(v: V): void;
}

/** The tick on a swatch: white on dark colours, near-black on light ones. */
export function tickColor(hex: string | undefined): string {
  const m = /^#([0-9a-f]{6})$/i.exec(hex ?? "");
  if (!m) return "#fff";
  const n = parseInt(m[1], 16);
  const luma = 0.299 * (n >> 16) + 0.587 * ((n >> 8) & 255) + 0.114 * (n & 255);
  return luma > 150 ? "#1c1c1e" : "#fff";
}

export function SetSwatches<V extends string>({ label, value, options, onChange }: ChoiceProps<V>) {
  const selected = options.find((o) => o.v === value);
  return (
    <div className="set-ctl set-swatches">
      <div className="set-ctl-head">
        <span>{label}</span>
        <span className="set-ctl-value">{selected?.label ?? ""}</span>
      </div>
      <div className="set-swatch-row">
        {options.map((o) => (
          <button
            key={o.v}
            type="button"
            className={"set-swatch" + (o.v === value ? " on" : "")}
            style={{ background: o.color, color: tickColor(o.color) }}
            title={o.label}
            aria-label={o.label}
            aria-pressed={o.v === value}
            onClick={() => onChange(o.v)}
          >
            {o.v === value ? "✓" : ""}
          </button>
        ))}
      </div>
    </div>
  );
}

/** No pill is on when the value matches no option. */
export function SetPills<V extends string>({ label, value, options, onChange }: ChoiceProps<V>) {
  return (
    <div className="set-ctl set-pills">
      <div className="set-ctl-head">
        <span>{label}</span>
      </div>
      <div className="set-pill-row">
        {options.map((o) => (
          <button key={o.v} type="button" className={"set-pill" + (o.v === value ? " on" : "")} aria-pressed={o.v === value} onClick={() => onChange(o.v)}>
            {o.label}
          </button>
        ))}
      </div>
    </div>
  );
}
