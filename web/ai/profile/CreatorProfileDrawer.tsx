// The style drawer: the creator profile edited directly, with its switch, the presets and seven fields; every
// change is stored at once.
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { useEscapeLayer } from "../../ui/keys";
import { loadCreatorProfile, profileFromPreset, saveCreatorProfile, type CreatorProfile } from "./creatorProfile";
import { PersonaField } from "./PersonaField";
import { PERSONA_PRESETS } from "./presets";
import "./profile.css";

type ProfileText = Exclude<keyof CreatorProfile, "enabled" | "preset">;

const FIELDS: { key: ProfileText; label: string; placeholder: string }[] = [
  { key: "positioning", label: "定位 / 赛道", placeholder: "如：职场妈妈治愈书单" },
  { key: "audience", label: "目标读者", placeholder: "如：25-35 岁、想自我成长的职场人" },
  { key: "tone", label: "语气调性", placeholder: "如：温柔坚定、不说教、像朋友聊天" },
  { key: "emojis", label: "常用 emoji", placeholder: "如：🌿 ✨ 🌙（逗号分隔）" },
  { key: "catchphrases", label: "口头禅", placeholder: "如：说白了、划重点" },
  { key: "avoid", label: "避免用词", placeholder: "如：家人们、绝绝子、学术名词" },
  { key: "signature", label: "结尾署名", placeholder: "如：—— 你的读书搭子" },
];

export interface CreatorProfileDrawerProps {
  open: boolean;
  onClose(): void;
}

export function CreatorProfileDrawer({ open, onClose }: CreatorProfileDrawerProps): JSX.Element | null {
  const [profile, setProfile] = useState(loadCreatorProfile);
  useEscapeLayer(open, onClose);
  useEffect(() => {
    if (open) setProfile(loadCreatorProfile());
  }, [open]);
  if (!open) return null;
  const change = (next: CreatorProfile) => {
    setProfile(next);
    saveCreatorProfile(next);
  };
  return createPortal(
    <div className="cpd-backdrop" onPointerDown={onClose}>
      <aside className="cpd" role="dialog" aria-label="风格设置" onPointerDown={(e) => e.stopPropagation()}>
        <div className="cpd-head">
          <h3>风格设置</h3>
          <button
            type="button"
            role="switch"
            aria-checked={profile.enabled}
            className={profile.enabled ? "cpd-switch on" : "cpd-switch"}
            title={profile.enabled ? "已启用：生成文案会贴合你的人设" : "已关闭：生成通用文案"}
            onClick={() => change({ ...profile, enabled: !profile.enabled })}
          >
            <span className="cpd-knob" />
            <span>{profile.enabled ? "注入中" : "未启用"}</span>
          </button>
          <span className="sty-grow" />
          <button type="button" className="btn ghost" onClick={onClose}>
            关闭
          </button>
        </div>
        <div className="cpd-body">
          <div className="cpd-section">风格预设</div>
          <div className="cpd-presets">
            {PERSONA_PRESETS.map((p) => (
              <button
                key={p.id}
                type="button"
                className={profile.preset === p.id ? "cpd-preset on" : "cpd-preset"}
                aria-pressed={profile.preset === p.id}
                onClick={() => change({ ...profile, ...profileFromPreset(p) })}
              >
                <b>{p.name}</b>
                <span>{p.summary}</span>
              </button>
            ))}
          </div>
          <div className="sty-fields">
            {FIELDS.map((f) => (
              <PersonaField key={f.key} label={f.label} placeholder={f.placeholder} value={profile[f.key]} onChange={(v) => change({ ...profile, [f.key]: v })} />
            ))}
          </div>
        </div>
        <div className="cpd-foot">
          <span>改完自动保存，关闭后立即生效</span>
          <button type="button" className="btn primary" onClick={onClose}>
            完成
          </button>
        </div>
      </aside>
    </div>,
    document.body,
  );
}
