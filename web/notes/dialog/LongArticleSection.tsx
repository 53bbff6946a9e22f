// "长图文（正文配图）": the edited post laid out as one tall image, with the book's cover or the user's own
// pictures in its ![图片] slots; each picture opens in the lightbox.
import { useMemo, useRef, useState } from "react";
import { ImageLightbox } from "../../creator/workspace/ImageLightbox";
import { cardOptionsOf, readCardPrefs, type SaveImage } from "../share";
import { countImageMarkers, parseDraftBlocks } from "../share/draftBlocks";
import type { ArticleImage, LongArticleLayout } from "../share/longArticle";
import { useExportServices } from "./context";

const LAYOUTS: [LongArticleLayout, string][] = [
  ["classic", "经典"],
  ["minimal", "极简"],
  ["magazine", "杂志"],
];
const WIDTHS: [number, string][] = [
  [1242, "小红书 1242"],
  [1080, "通用 1080"],
];
const RATIOS: [ArticleImage["ratio"], string][] = [
  ["auto", "跟图"],
  ["16:9", "16:9"],
  ["4:3", "4:3"],
  ["1:1", "1:1"],
  ["3:4", "3:4"],
];

export interface LongArticleSectionProps {
  text: string;
  platform: string;
  bookId?: string;
  bookTitle?: string;
  save: SaveImage;
  /** Replaces the whole post (an image marker added at its end). */
  setText(text: string): void;
}

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((ok, fail) => {
    const reader = new FileReader();
    reader.onload = () => ok(String(reader.result));
    reader.onerror = () => fail(reader.error);
    reader.readAsDataURL(file);
  });
}

export function LongArticleSection({ text, platform, bookId, bookTitle, save, setText }: LongArticleSectionProps) {
  const { repo } = useExportServices();
  const [layout, setLayout] = useState<LongArticleLayout>("classic");
  const [width, setWidth] = useState(1242);
  const [images, setImages] = useState<ArticleImage[]>([]);
  const [viewing, setViewing] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);
  const [msg, setMsg] = useState("");
  const blocks = useMemo(() => parseDraftBlocks(text), [text]);
  const counts = { quote: 0, note: 0, heading: 0 };
  for (const b of blocks) if (b.type in counts) counts[b.type as keyof typeof counts]++;
  const markers = blocks.filter((b) => b.type === "image").length;

  // an upload finishes after its file is read: it adds to the images and the text of that moment, not of
  // the render that started it
  const latest = useRef({ text, images });
  latest.current = { text, images };
  const add = (image: ArticleImage) => {
    const { text: now, images: had } = latest.current;
    const next = [...had, image];
    latest.current = { text: now, images: next };
    setImages(next);
    if (countImageMarkers(now) < next.length) {
      latest.current.text = `${now.replace(/\s+$/, "")}\n\n![图片]`;
      setText(latest.current.text);
    }
  };
  const addCover = () => {
    if (!bookId) return setMsg("没有选中书籍，无法取封面");
    try {
      const book = repo.listBooks().find((b) => b.id === bookId);
      if (!book?.cover) return setMsg("这本书还没有封面（书架上是排版封面，不是图片）");
      add({ url: book.cover, caption: `《${book.title}》`, fit: "contain", ratio: "auto" });
    } catch (e) {
      setMsg(`读取封面失败：${e instanceof Error ? e.message : String(e)}`);
    }
  };
  const upload = async (file: File | undefined) => {
    if (!file) return;
    if (!file.type.startsWith("image/")) return setMsg("请选择图片文件");
    try {
      add({ url: await readAsDataUrl(file), caption: "", fit: "cover", ratio: "auto" });
    } catch {
      setMsg("读取图片失败");
    }
  };
  const change = (i: number, patch: Partial<ArticleImage>) => setImages((list) => list.map((im, k) => (k === i ? { ...im, ...patch } : im)));

  const render = async () => {
    if (!blocks.length) return setMsg("当前没有可排版的内容");
    setBusy(true);
    try {
      const { renderLongArticle } = await import("../share/longArticle");
      const o = cardOptionsOf(readCardPrefs());
      const r = await renderLongArticle(blocks, { theme: o.theme, brand: o.brand, qr: o.qr, watermark: o.watermark, title: bookTitle || undefined, layout, width, images });
      await save(r.blob, `quillmar-long-${platform}-${new Date().toISOString().slice(0, 10)}.png`, "image/png");
      setMsg(`长图文已生成（${r.height}px、${r.rendered} 块）` + (r.truncated ? ` · 内容超长，已从尾部截断到 ${r.rendered} 块` : ""));
    } catch (e) {
      setMsg(`生成长图文失败：${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="qc-section" data-testid="long-article">
      <div className="qc-head">
        <b>长图文（正文配图）</b>
        <span>金句 + 你的话，排成一张长图</span>
      </div>
      <p className="qc-note">
        「&gt; 金句」行排成引用块（下一行「—— 书 · 章」作出处），「## 小标题」行排成小标题，其余是正文段落。当前识别到 {blocks.length} 块
        {counts.quote ? `（金句 ${counts.quote} · 正文 ${counts.note} · 小标题 ${counts.heading}）` : ""}；配色、署名、二维码和水印沿用上面的设置。
      </p>
      <div className="qc-row">
        <span className="qc-label">版式</span>
        <span className="qc-choice">
          {LAYOUTS.map(([key, label]) => (
            <button key={key} type="button" className={layout === key ? "on" : ""} onClick={() => setLayout(key)}>
              {label}
            </button>
          ))}
        </span>
        <span className="qc-label">尺寸</span>
        <span className="qc-choice">
          {WIDTHS.map(([w, label]) => (
            <button key={w} type="button" className={width === w ? "on" : ""} onClick={() => setWidth(w)}>
              {label}
            </button>
          ))}
        </span>
      </div>
      <div className="qc-row">
        <span className="qc-label">图片</span>
        <span className="qc-choice">
          <button type="button" onClick={addCover}>
            书封面
          </button>
          <label className="la-upload">
            上传一张
            <input type="file" accept="image/*" hidden onChange={(e) => void upload(e.target.files?.[0]).finally(() => (e.target.value = ""))} />
          </label>
        </span>
      </div>
      <p className="qc-note">
        文稿里按顺序的 ![图片] 标记对应这些图；在编辑器里点「插图」可把标记插到光标处
        {markers ? `（标记 ${markers} / 图 ${images.length}）` : "（正文里还没有图片标记）"}
      </p>
      {images.length > 0 && (
        <div className="la-images">
          {images.map((im, i) => (
            <div key={i} className="la-image">
              <button type="button" className="la-thumb" title={im.caption || `图 ${i + 1}`} onClick={() => setViewing(i)}>
                <img src={im.url} alt={im.caption || `图 ${i + 1}`} />
              </button>
              <span className="la-caption">{im.caption || `图 ${i + 1}`}</span>
              <span className="qc-choice">
                <button type="button" className={im.fit === "cover" ? "on" : ""} title="铺满图框，超出部分裁掉" onClick={() => change(i, { fit: "cover" })}>
                  铺满
                </button>
                <button type="button" className={im.fit === "contain" ? "on" : ""} title="整图完整显示，比例不符时留边" onClick={() => change(i, { fit: "contain" })}>
                  完整
                </button>
              </span>
              <span className="qc-choice" title="图框比例">
                {RATIOS.map(([r, label]) => (
                  <button key={r} type="button" className={im.ratio === r ? "on" : ""} onClick={() => change(i, { ratio: r })}>
                    {label}
                  </button>
                ))}
              </span>
              <button
                type="button"
                className="la-remove"
                onClick={() => {
                  setImages((list) => list.filter((_, k) => k !== i));
                  setMsg("已删除这张图（正文里的标记还在，可重新选图）");
                }}
              >
                删
              </button>
            </div>
          ))}
        </div>
      )}
      <div className="qc-actions">
        <button type="button" className="btn primary" disabled={busy || !blocks.length} onClick={() => void render()}>
          {busy ? "生成中…" : "生成长图文 PNG"}
        </button>
      </div>
      {msg && <p className="qc-note" data-testid="long-article-msg">{msg}</p>}
      {viewing !== null && images[viewing] && (
        <ImageLightbox
          src={images[viewing].url}
          alt="图片预览"
          onClose={() => setViewing(null)}
          index={viewing}
          total={images.length}
          onPrev={viewing > 0 ? () => setViewing(viewing - 1) : undefined}
          onNext={viewing < images.length - 1 ? () => setViewing(viewing + 1) : undefined}
        />
      )}
    </section>
  );
}
