// Platform templates: the marks in scope as a ready-to-post text, edited in the draft editor, checked for
// compliance, with the title lab and the share images; the text is copied, downloaded or kept as a draft.
import { useEffect, useMemo, useRef, useState } from "react";
import { BUILTIN_LEXICON, ComplianceCard, type ComplianceReplace } from "../../creator/compliance";
import { DraftEditor, saveDraft, type ReplaceRequest } from "../../creator/drafts";
import { TitleLab } from "../../creator/titles";
import { blobToBytes, downloadFile, extensionOf, saveExportBytes } from "../../host/save";
import { ShareImagePanel, pickShareQuotes, type SaveImage } from "../share";
import { DEFAULT_TEMPLATE_OPTIONS, PLATFORM_TEMPLATES, renderPlatformTemplate, templateById, type PlatformTemplateOptions } from "./platformTemplates";
import { LongArticleSection } from "./LongArticleSection";
import type { ExportTabProps } from "./tabs";

export const saveShareImage: SaveImage = async (blob, fileName, mime) => {
  const ext = extensionOf(fileName) || "png";
  const label = mime === "application/zip" ? "ZIP 压缩包" : "图片";
  const result = await saveExportBytes(fileName, await blobToBytes(blob), label, ext);
  if (result.canceled) throw new Error("已取消保存");
  if (!result.ok) throw new Error(result.error ?? "保存失败");
};

const LIMITS: [number, string][] = [
  [5, "5 条"],
  [9, "9 条"],
  [20, "20 条"],
  [0, "全部"],
];
const COPIED_MS = 2000;

/** The UTC date as year-month-day. */
const utcDay = (ms: number) => new Date(ms).toISOString().slice(0, 10);

export const splitTags = (text: string) =>
  text
    .split(/[，,]/)
    .map((t) => t.trim())
    .filter(Boolean);

export function PlatformTab({ annotations, bookId, initialPlatform, onClose, pickEmphasis, cloudWords }: ExportTabProps) {
  const [platform, setPlatform] = useState(() => templateById(initialPlatform).id);
  const [options, setOptions] = useState<PlatformTemplateOptions>(DEFAULT_TEMPLATE_OPTIONS);
  // the field keeps what is typed (a trailing comma too); the tags are read from it
  const [tagsText, setTagsText] = useState(() => DEFAULT_TEMPLATE_OPTIONS.tags.join("，"));
  const [edited, setEdited] = useState<string | null>(null);
  const [request, setRequest] = useState<ReplaceRequest | null>(null);
  const [copied, setCopied] = useState(false);
  const [msg, setMsg] = useState("");
  const copyTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(copyTimer.current), []);

  const template = templateById(platform);
  const generated = useMemo(() => renderPlatformTemplate(platform, annotations, options), [platform, annotations, options]);
  const text = edited ?? generated;
  const shareQuotes = useMemo(() => pickShareQuotes(annotations.books.map((b) => ({ title: b.book.title, marks: b.marks }))), [annotations]);
  const quotes = useMemo(() => shareQuotes.map((q) => q.quote), [shareQuotes]);
  const bookTitle = bookId ? (annotations.books.find((b) => b.book.id === bookId)?.book.title ?? "") : "";
  const entries = useMemo(() => (cloudWords && cloudWords.length ? [...BUILTIN_LEXICON, ...cloudWords] : BUILTIN_LEXICON), [cloudWords]);

  const set = (patch: Partial<PlatformTemplateOptions>) => setOptions((o) => ({ ...o, ...patch }));
  const replace = (req: ComplianceReplace) => setRequest({ ...req, token: Date.now() + Math.random() } as ReplaceRequest);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      clearTimeout(copyTimer.current);
      copyTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
    } catch {
      setMsg("复制失败，请改用「下载文件」");
    }
  };
  const download = () => void downloadFile(`quillmar-${template.id}-${utcDay(Date.now())}.${template.ext}`, text, template.mime);
  const keep = () => {
    const body = text.trim();
    if (!body) return setMsg("当前没有可存的文案");
    saveDraft({ platform: template.id as "xiaohongshu" | "wechat", title: bookTitle || "未命名草稿", bookId, bookTitle: bookTitle || undefined, text: body });
    setMsg("已存入草稿箱（设置 → 发布草稿箱）");
  };

  return (
    <div className="exp-platform" data-testid="exp-platform">
      <div className="exp-row">
        <span className="exp-label">模板</span>
        <div className="seg">
          {PLATFORM_TEMPLATES.map((t) => (
            <button
              key={t.id}
              type="button"
              className={`seg-btn${t.id === platform ? " on" : ""}`}
              onClick={() => {
                setPlatform(t.id);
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
        <span className="exp-label wide">每本最多</span>
        <div className="seg">
          {LIMITS.map(([n, label]) => (
            <button key={n} type="button" className={`seg-btn${options.limitPerBook === n ? " on" : ""}`} onClick={() => set({ limitPerBook: n })}>
              {label}
            </button>
          ))}
        </div>
        <label className="exp-check-box">
          <input type="checkbox" checked={options.showBookTitle} onChange={(e) => set({ showBookTitle: e.target.checked })} />
          书名小标题
        </label>
        <label className="exp-check-box">
          <input type="checkbox" checked={options.showLocation} onChange={(e) => set({ showLocation: e.target.checked })} />
          章节 / 段落定位
        </label>
      </div>
      <label className="exp-field">
        <span>标题（留空自动；小红书 ≤20 字）</span>
        <input value={options.title} placeholder="如：这本书我划了 9 条线" onChange={(e) => set({ title: e.target.value })} data-testid="exp-post-title" />
      </label>
      <TitleLab platform={platform} bookTitle={bookTitle} quotes={quotes} onUse={(title) => set({ title })} />
      <label className="exp-field">
        <span>话题标签（逗号分隔）</span>
        <input
          value={tagsText}
          placeholder="读书笔记，书摘，阅读"
          onChange={(e) => {
            setTagsText(e.target.value);
            set({ tags: splitTags(e.target.value) });
          }}
          data-testid="exp-post-tags"
        />
      </label>
      <label className="exp-field">
        <span>署名（公众号文末，可选）</span>
        <input value={options.author} placeholder="如：@你的账号名" onChange={(e) => set({ author: e.target.value })} />
      </label>
      <DraftEditor
        key={platform}
        generated={generated}
        platform={platform}
        storageKey={`${platform}.${bookId ?? "all"}`}
        quotes={quotes}
        onTextChange={setEdited}
        replaceRequest={request}
      />
      <ComplianceCard text={text} platform={platform} entries={entries} onReplace={replace} />
      <ShareImagePanel quotes={shareQuotes} bookTitle={bookTitle || undefined} save={saveShareImage} pickEmphasis={pickEmphasis} />
      <LongArticleSection text={text} platform={platform} bookId={bookId} bookTitle={bookTitle} save={saveShareImage} setText={(fullText) => setRequest({ token: Date.now() + Math.random(), fullText })} />
      {msg && <p className="exp-msg">{msg}</p>}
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
