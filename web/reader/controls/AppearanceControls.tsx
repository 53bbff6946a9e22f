// The small appearance controls the settings drawer is built from: segmented buttons, pills and swatches.
export interface ControlOption<V extends string> {
  v: V;
  label: string;
  /** Swatches: the colour of the dot. */
  color?: string;
  disabled?: boolean;
}

export interface ControlProps<V extends string> {
  value: V;
  options: readonly ControlOption<V>[];
  onChange(v: V): void;
}

export function SegmentedControl<V extends string>({ value, options, onChange }: ControlProps<V>) {
  return (
    <div className="af-seg" role="group">
      {options.map((o) => (
        <button key={o.v} type="button" className={"af-seg-btn" + (o.v === value ? " on" : "")} aria-pressed={o.v === value} onClick={() => onChange(o.v)}>
          {o.label}
        </button>
      ))}
    </div>
  );
}

export function PillPicker<V extends string>({ value, options, onChange }: ControlProps<V>) {
  return (
    <div className="af-pills">
      {options.map((o) => (
        <button key={o.v} type="button" className={"af-pill" + (o.v === value ? " on" : "")} aria-pressed={o.v === value} onClick={() => onChange(o.v)}>
          {o.label}
        </button>
      ))}
    </div>
  );
}

export function SwatchPicker<V extends string>({ value, options, onChange }: ControlProps<V>) {
  return (
    <div className="af-swatches">
      {options.map((o) => (
        <button key={o.v} type="button" className={"af-swatch" + (o.v === value ? " on" : "")} title={o.label} aria-pressed={o.v === value} onClick={() => onChange(o.v)}>
          <span className="af-swatch-dot" style={{ background: o.color }} />
          <span className="af-swatch-label">{o.label}</span>
        </button>
      ))}
    </div>
  );
}
