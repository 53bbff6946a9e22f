// The choice of the expert persona a book is read through: "auto" (the detected domain) or one domain.
import { BOOK_DOMAINS, DOMAIN_IDS, isDomainId, type DomainId } from "./table";
import type { BookTag } from "./bookTag";
import "./BookTypePicker.css";

export interface BookTypePickerProps {
  tag: BookTag;
  auto: DomainId;
  onChange: (value: BookTag) => void;
  compact?: boolean;
}

export function BookTypePicker({ tag, auto, onChange, compact }: BookTypePickerProps) {
  const detected = BOOK_DOMAINS[auto];
  const autoText = "自动（" + detected.persona + "）";
  if (compact) {
    const current = BOOK_DOMAINS[tag === "auto" ? auto : tag];
    return (
      <label className="bt-compact" title="书籍类型决定用哪个专家人格读这本书">
        专家
        <select
          className="bt-select"
          value={tag}
          onChange={(e) => onChange(isDomainId(e.target.value) ? e.target.value : "auto")}
        >
          <option value="auto">{autoText}</option>
          {DOMAIN_IDS.map((d) => (
            <option key={d} value={d}>
              {BOOK_DOMAINS[d].persona + " · " + BOOK_DOMAINS[d].label}
            </option>
          ))}
        </select>
        <span className="bt-cur">{current.model}</span>
      </label>
    );
  }
  return (
    <div className="bt-picker">
      <span className="bt-label">书籍类型</span>
      <button
        type="button"
        className={"bt-chip" + (tag === "auto" ? " on" : "")}
        title={"自动判定：" + detected.label}
        onClick={() => onChange("auto")}
      >
        {autoText}
      </button>
      {DOMAIN_IDS.map((d) => (
        <button
          key={d}
          type="button"
          className={"bt-chip" + (tag === d ? " on" : "")}
          title={BOOK_DOMAINS[d].persona + " · " + BOOK_DOMAINS[d].model}
          onClick={() => onChange(d)}
        >
          {BOOK_DOMAINS[d].persona}
        </button>
      ))}
      {tag !== "auto" && tag !== auto && (
        <span className="bt-hint">{"已手动指定（自动判定为「" + detected.persona + "」）"}</span>
      )}
    </div>
  );
}
