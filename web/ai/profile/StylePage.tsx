// The style page: the persona presets as cards; a card opens the style of the same name in the editor, with
// the preset's fields, and "＋ 新建风格" a new one.
import { useState } from "react";
import { getActiveStyleProfile, getStyleProfile, listStyleProfiles, newStyleProfile, type StyleProfile } from "../style";
import { PERSONA_PRESETS, splitPresetName, tint, type PersonaPreset } from "./presets";
import { StyleEditor } from "./StyleEditor";
import "./profile.css";

interface Editing {
  style: StyleProfile;
  preset: PersonaPreset | null;
  saved: boolean;
}

function styleOfPreset(preset: PersonaPreset): StyleProfile {
  const saved = listStyleProfiles().find((s) => s.name === preset.name);
  const { positioning, audience, tone, emojis, catchphrases, avoid } = preset;
  return { ...(saved ?? newStyleProfile()), name: preset.name, niche: positioning, audience, tone, emojis, catchphrases, avoid };
}

export function StylePage(): JSX.Element {
  const [editing, setEditing] = useState<Editing | null>(null);
  const [, setVersion] = useState(0);
  const activeName = getActiveStyleProfile()?.name;
  const open = (style: StyleProfile, preset: PersonaPreset | null) => setEditing({ style, preset, saved: getStyleProfile(style.id) !== null });
  return (
    <div className="sty-page" data-testid="style-page">
      <div className="sty-page-head">
        <h3>选择我的风格</h3>
        <button type="button" className="btn" onClick={() => open(newStyleProfile(), null)}>
          ＋ 新建风格
        </button>
      </div>
      <div className="sty-presets" data-testid="style-presets">
        {PERSONA_PRESETS.map((p) => {
          const { head, tail } = splitPresetName(p.name);
          const on = activeName === p.name;
          return (
            <button
              key={p.id}
              type="button"
              className={on ? "sty-card on" : "sty-card"}
              style={on ? { boxShadow: `0 0 0 3px ${tint(p.accent, 0.18)}`, borderColor: p.accent } : undefined}
              aria-pressed={on}
              onClick={() => open(styleOfPreset(p), p)}
            >
              <span className="sty-avatar" style={{ background: tint(p.accent, 0.14), color: p.accent }}>
                {p.short}
              </span>
              <span className="sty-card-text">
                <span className="sty-card-name">
                  <b>{head}</b>
                  {tail && <span className="sty-card-tail">{tail}</span>}
                </span>
                <span className="sty-card-sum">{[p.positioning, p.audience, p.tone].join("\u3000")}</span>
              </span>
            </button>
          );
        })}
      </div>
      {editing && (
        <StyleEditor
          style={editing.style}
          preset={editing.preset}
          saved={editing.saved}
          onClose={() => {
            setEditing(null);
            setVersion((v) => v + 1);
          }}
        />
      )}
    </div>
  );
}
