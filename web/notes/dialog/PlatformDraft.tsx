// The platform tab's post: a template renders the highlights in scope, the draft editor keeps the user's
// version of it, and the text is copied, downloaded or kept in the drafts box.
import { useMemo, useState } from "react";
import { DraftEditor, saveDraft } from "../../creator/drafts";
import { downloadFile } from "../../host/save";
import type { AnnotationExport } from "../annotations/collect";
import { PLATFORM_TEMPLATES, PLATFORM_TEMPLATE_DEFAULTS, renderPlatformTemplate, templateById, type PlatformTemplateOptions } from "../templates";
import "./platform.css";

const LIMITS: [number, string][] = [
  [5, "5 条"],
  [9, "9 条"],
  [20, "20 条"],
  [0, "全部"],
];

const COPIED_MS = 2000;

export interface PlatformDraftProps {
  annotations: AnnotationExport;
  bookId?: string;
  bookTitle?: string;
  initialPlatform: string;
  quotes: readonly string[];
  onClose(): void;
}

export function PlatformDraft({ annotations, bookId, bookTitle, initialPlatform, quotes, onClose }: PlatformDraftProps) {
  const [templateId, setTemplateId] = useState(() => templateById(initialPlatform).id);
  const [options, setOptions] = useState<PlatformTemplateOptions>(PLATFORM_TEMPLATE_DEFAULTS);
  const template = templateById(templateId);
  const generated = useMemo(() => renderPlatformTemplate(templateId, annotations, options), [templateId, annotations, options]);
  const [text, setText] = useState(generated);
  const [tagsText, setTagsText] = useState(() => options.tags.join("，"));
  const [message, setMessage] = useState("");
  const [copied, setCopied] = useState(false);
  const change = (patch: Partial<PlatformTemplateOptions>) => setOptions((o) => ({ ...o, ...patch }));
  const storageKey = `${templateId}.${bookId || "all"}`;

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      setMessage("");
      setTimeout(() => setCopied(false), COPIED_MS);
    } catch {
      setMessage("复制失败，请改用「下载文件」");
    }
  };

  const download = () => {
    const day = new Date().toISOString().slice(0, 10);
    void downloadFile(`quillmar-${templateId}-${day}.${template.ext}`, text, template.mime.split(";")[0]);
  };

  const keep = () => {
    const body = text.trim();
    if (!body) {
      setMessage("当前没有可存的文案");
      return;
    }
    saveDraft({ platform: templateId, title: bookTitle || "未命名草稿", bookId, bookTitle, text: body });
    setMessage("已存入草稿箱（设置 → 发布草稿箱）");
  };

  return (
    <div className="exp-platform" data-testid="exp-platform-draft">
      <div className="exp-row">
        <span className="exp-label">模板</span>
        <div className="seg">
          {PLATFORM_TEMPLATES.map((t) => (
            <button
              key={t.id}
              type="button"
              className={`seg-btn${t.id === templateId ? " on" : ""}`}
              onClick={() => {
                setTemplateId(t.id);
                setCopied(false);
              }}
            >
              {t.name}
            </button>
          ))}
        </div>
      </div>
      <p className="exp-hint">{template.desc}</p>
      <div className="exp-row">
        <span className="exp-label">每本最多</span>
        <div className="seg">
          {LIMITS.map(([n, label]) => (
            <button key={n} type="button" className={`seg-btn${options.limitPerBook === n ? " on" : ""}`} onClick={() => change({ limitPerBook: n })}>
              {label}
            </button>
          ))}
        </div>
        <label className="exp-check-box">
          <input type="checkbox" checked={options.showBookTitle} onChange={(e) => change({ showBookTitle: e.target.checked })} />
          书名小标题
        </label>
        <label className="exp-check-box">
          <input type="checkbox" checked={options.showLocation} onChange={(e) => change({ showLocation: e.target.checked })} />
          章节 / 段落定位
        </label>
      </div>
      <label className="exp-field">
        <span>标题（留空自动；小红书 ≤20 字）</span>
        <input value={options.title} placeholder="如：这本书我划了 9 条线" onChange={(e) => change({ title: e.target.value })} />
      </label>
      <label className="exp-field">
        <span>话题标签（逗号分隔）</span>
        <input
          value={tagsText}
          placeholder="读书笔记，书摘，阅读"
          onChange={(e) => {
            setTagsText(e.target.value);
            change({ tags: e.target.value.split(/[，,]/).map((t) => t.trim()).filter(Boolean) });
          }}
        />
      </label>
      <label className="exp-field">
        <span>署名（公众号文末，可选）</span>
        <input value={options.author} placeholder="如：@你的账号名" onChange={(e) => change({ author: e.target.value })} />
      </label>
      <DraftEditor key={storageKey} generated={generated} platform={templateId} storageKey={storageKey} quotes={quotes} onTextChange={setText} />
      {message && <p className="exp-hint" data-testid="exp-platform-msg">{message}</p>}
      <div className="exp-actions">
        <button type="button" className="btn" onClick={onClose}>
          关闭
        </button>
        <button type="button" className="btn" onClick={() => void copy()}>
          {copied ? "已复制 ✓" : "复制文案"}
        </button>
        <button type="button" className="btn" onClick={download}>
          下载文件
        </button>
        <button type="button" className="btn primary" onClick={keep}>
          存入草稿箱
        </button>
      </div>
    </div>
  );
}
