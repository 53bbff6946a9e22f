// One labelled text input of a persona or style form.
export function PersonaField(p: { label: string; placeholder: string; value: string; onChange(value: string): void }): JSX.Element {
  return (
    <label className="sty-field">
      <span className="sty-field-label">{p.label}</span>
      <input type="text" value={p.value} placeholder={p.placeholder} onChange={(e) => p.onChange(e.target.value)} />
    </label>
  );
}
