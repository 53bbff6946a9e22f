// The style editor: one style profile's six fields, saved, applied (as the active style and the creator
// profile) or deleted.
import { useState } from "react";
import { createPortal } from "react-dom";
import { useEscapeLayer } from "../../ui/keys";
import { deleteStyleProfile, saveStyleProfile, setActiveStyleId, type StyleProfile } from "../style";
import { loadCreatorProfile, saveCreatorProfile } from "./creatorProfile";
import { PersonaField } from "./PersonaField";
import type { PersonaPreset } from "./presets";

type StyleText = Exclude<keyof StyleProfile, "id" | "name">;

const FIELDS: { key: StyleText; label: string; placeholder: string }[] = [
  { key: "niche", label: "内容定位", placeholder: "如：职场成长 / 认知科普 / 读书方法" },
  { key: "audience", label: "目标读者", placeholder: "如：25-35 岁一线城市打工人" },
  { key: "tone", label: "语气", placeholder: "如：克制、口语、少形容词、结论先行" },
  { key: "emojis", label: "常用 emoji", placeholder: "如：📚 ✍️ 💡（少量使用）" },
  { key: "catchphrases", label: "常用表达 / 口头禅", placeholder: "如：说白了、关键在于、我自己的体感是" },
  { key: "avoid", label: "避免用词", placeholder: "如：家人们、绝绝子、YYDS、过度感叹号" },
];

export const DEFAULT_STYLE_ACCENT = "#0a84ff";

/** Makes the style the active one and writes it into the creator profile, switched on. */
export function applyStyle(style: StyleProfile, preset: PersonaPreset | null): void {
  // the stored entry is the trimmed one
  const saved = saveStyleProfile(style).find((s) => s.id === style.id) ?? style;
  setActiveStyleId(saved.id);
  const { niche, audience, tone, emojis, catchphrases, avoid } = saved;
  saveCreatorProfile({ ...loadCreatorProfile(), enabled: true, preset: preset?.id ?? "", positioning: niche, audience, tone, emojis, catchphrases, avoid });
}

export interface StyleEditorProps {
  style: StyleProfile;
  /** The preset the editor was opened from, if any. */
  preset: PersonaPreset | null;
  /** The profile is stored (it can be deleted). */
  saved: boolean;
  onClose(): void;
}

export function StyleEditor({ style, preset, saved, onClose }: StyleEditorProps): JSX.Element {
  const [draft, setDraft] = useState(style);
  useEscapeLayer(true, onClose);
  const act = (run: () => void) => () => {
    run();
    onClose();
  };
  const name = draft.name.trim();
  return createPortal(
    <div className="sty-mask" onPointerDown={onClose}>
      <div className="sty-editor" role="dialog" aria-label="风格明细" onPointerDown={(e) => e.stopPropagation()}>
        <div className="sty-editor-head">
          <span className="sty-avatar big" style={{ background: preset?.accent ?? DEFAULT_STYLE_ACCENT, color: "#fff" }}>
            {name.slice(0, 2) || "风格"}
          </span>
          <div className="sty-editor-name">{name || "我的风格"}</div>
          <button type="button" className="btn ghost" onClick={onClose}>
            关闭
          </button>
        </div>
        <div className="sty-fields">
          {FIELDS.map((f) => (
            <PersonaField key={f.key} label={f.label} placeholder={f.placeholder} value={draft[f.key]} onChange={(v) => setDraft({ ...draft, [f.key]: v })} />
          ))}
        </div>
        <div className="sty-actions">
          <button type="button" className="btn danger" disabled={!saved} onClick={act(() => deleteStyleProfile(draft.id))}>
            删除
          </button>
          <span className="sty-grow" />
          <button type="button" className="btn" onClick={act(() => saveStyleProfile(draft))}>
            仅保存
          </button>
          <button type="button" className="btn primary" onClick={act(() => applyStyle(draft, preset))}>
            应用这个风格
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
