// The share-image sections of the export dialog: quote cards (single card, cover, ZIP, long image) with the
// remembered card settings, the big-title cover and the digest card. Every action saves through `save` and
// reports in one message line; nothing is thrown out of the panel.
import { useState } from "react";
import { CARD_FONT_CHOICES, CARD_LAYOUT_CHOICES, CARD_RATIO_CHOICES, CARD_SIZES, CARD_THEME_CHOICES, ratioOf } from "./cardTables";
import { cardOptionsOf, readCardPrefs, writeCardPref, type CardPrefs } from "./cardPrefs";
import { firstChars } from "./cardText";
import { QR_MAX_BYTES, QR_MESSAGES } from "./qrCode";
import { quoteCardFileName, renderQuoteCard } from "./quoteCard";
import { renderQuoteCardsZip } from "./quoteZip";
import { renderQuotesLongImage } from "./longImage";
import { renderBigTitleCover } from "./bigTitleCover";
import { renderDigestCard } from "./digestCard";
import { downloadBlob, type SaveImage } from "./saveImage";
import "./share.css";

export interface ShareQuote {
  quote: string;
  book: string;
}

export interface ShareImagePanelProps {
  /** the quotes in scope (at most 12, see `pickShareQuotes`) */
  quotes: ShareQuote[];
  /** the dialog's book title, when it was opened for one book */
  bookTitle?: string;
  /** saves a finished image or archive; a browser download by default */
  save?: SaveImage;
  /** the phrase of a reflection the digest card sets in blue */
  pickEmphasis?: (note: string) => string;
}


/** A file-name part: runs of the unsafe characters (and, with `lines`, line breaks) become "_", cut to `max`. */
export const cleanFilePart = (text: string, max: number, lines = false) =>
  firstChars((text ?? "").replace(lines ? /[\\/:*?"<>|\r\n]+/g : /[\\/:*?"<>|]+/g, "_"), max);

const shortChip = (q: string) => (Array.from(q).length > 22 ? firstChars(q, 22) + "…" : q);

type Busy = "" | "single" | "cover" | "zip" | "long" | "big" | "digest";

export function ShareImagePanel({ quotes, bookTitle, save = downloadBlob, pickEmphasis }: ShareImagePanelProps) {
  const [prefs, setPrefs] = useState<CardPrefs>(() => readCardPrefs());
  const [selected, setSelected] = useState(0);
  const [busy, setBusy] = useState<Busy>("");
  const [msg, setMsg] = useState("");
  const set = (key: keyof CardPrefs, value: string) => {
    writeCardPref(key, value);
    setPrefs((p) => ({ ...p, [key]: value }));
  };
  const options = cardOptionsOf(prefs);
  const ratio = ratioOf(prefs.ratio);
  const size = CARD_SIZES[ratio];
  const book = (bookTitle ?? "").trim() || "读书笔记";
  const shown = quotes.slice(0, 6);
  const current = quotes[selected] ?? quotes[0];
  const qrTooLong = new TextEncoder().encode(prefs.qr.trim()).length > QR_MAX_BYTES;

  const run = async (which: Busy, work: () => Promise<string>, failure: string) => {
    setBusy(which);
    try {
      setMsg(await work());
    } catch (e) {
      setMsg(`${failure}：${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setBusy("");
    }
  };

  const single = () =>
    run(
      "single",
      async () => {
        const blob = await renderQuoteCard({ quote: current.quote, book }, options);
        const name = quoteCardFileName(book, current.quote);
        await save(blob, name, "image/png");
        return `已保存 ${name}`;
      },
      "生成卡片失败",
    );
  const cover = () =>
    run(
      "cover",
      async () => {
        const quote = quotes.length ? `${quotes.length} 条划线精选` : "划线精选";
        const blob = await renderQuoteCard({ quote, book, author: prefs.brand.trim() }, { ...options, layout: "cover" });
        const name = `quillmar-cover-${cleanFilePart(book, 20)}.png`;
        await save(blob, name, "image/png");
        return `已保存 ${name}`;
      },
      "生成封面失败",
    );
  const zip = () =>
    run(
      "zip",
      async () => {
        const { blob, count } = await renderQuoteCardsZip(quotes, options);
        await save(blob, `quillmar-cards-${quotes.length}.zip`, "application/zip");
        return `已生成 ${count} 张卡片并打包`;
      },
      "批量生成失败",
    );
  const long = () =>
    run(
      "long",
      async () => {
        const r = await renderQuotesLongImage(quotes, options);
        await save(r.blob, `quillmar-long-${r.count}.png`, "image/png");
        if (r.truncated) return `长图过长，已保留前 ${r.count} 条（单图上限 16000px）`;
        return r.groups > 1 ? `长图已生成：${r.count} 条金句 · 按 ${r.groups} 本书分组` : `长图已生成：${r.count} 条金句`;
      },
      "生成长图失败",
    );

  const disabled = busy !== "";
  return (
    <div className="qc-panel">
      <section className="qc-section" data-testid="quote-cards">
        <div className="qc-head">
          <b>金句卡片</b>
          <span>
            {ratio} · {size.w}×{size.h} PNG
          </span>
        </div>
        {shown.length ? (
          <div className="qc-list">
            {shown.map((q, i) => (
              <button key={i} type="button" className={`qc-quote${(quotes[selected] ? selected : 0) === i ? " on" : ""}`} title={q.quote} onClick={() => setSelected(i)}>
                {shortChip(q.quote)}
              </button>
            ))}
          </div>
        ) : (
          <p className="qc-empty-tip">当前范围没有可用金句。</p>
        )}
        <div className="qc-row">
          <span className="qc-label">版式</span>
          <Choice choices={CARD_LAYOUT_CHOICES} value={prefs.layout} onChange={(v) => set("layout", v)} />
          <Choice choices={CARD_RATIO_CHOICES} value={ratio} onChange={(v) => set("ratio", v)} />
        </div>
        <div className="qc-row">
          <span className="qc-label">配色</span>
          {CARD_THEME_CHOICES.map((t) => (
            <button key={t.key} type="button" className={`qc-swatch${prefs.theme === t.key ? " on" : ""}`} title={t.label} aria-label={t.label} style={{ background: t.swatch }} onClick={() => set("theme", t.key)}>
              <span>{t.label}</span>
            </button>
          ))}
        </div>
        <div className="qc-row">
          <span className="qc-label">字体</span>
          <Choice choices={CARD_FONT_CHOICES} value={prefs.font} onChange={(v) => set("font", v)} />
          <input className="qc-brand" value={prefs.brand} placeholder="署名（可选，如 @你的账号）" aria-label="署名" onChange={(e) => set("brand", e.target.value)} />
        </div>
        <div className="qc-row">
          <span className="qc-label">二维码</span>
          <input className="qc-brand" value={prefs.qr} placeholder="链接（可选，极简版式不显示）" aria-label="二维码链接" onChange={(e) => set("qr", e.target.value)} />
          {qrTooLong ? <span className="qc-note qc-warn">{QR_MESSAGES.tooLong}</span> : null}
        </div>
        <div className="qc-row">
          <span className="qc-label">水印</span>
          <Choice
            choices={[
              { key: "0", label: "关闭" },
              { key: "1", label: "开启" },
            ]}
            value={prefs.wm === "1" ? "1" : "0"}
            onChange={(v) => set("wm", v)}
          />
          <span className="qc-note">斜向极淡水印，用署名防搬运</span>
        </div>
        <div className="qc-actions">
          <button type="button" disabled={disabled || !quotes.length} onClick={single}>
            {busy === "single" ? "生成中…" : "单张 PNG"}
          </button>
          <button type="button" disabled={disabled} onClick={cover}>
            {busy === "cover" ? "生成中…" : "封面图"}
          </button>
          <button type="button" disabled={disabled || !quotes.length} onClick={zip}>
            {busy === "zip" ? "打包中…" : `批量 ZIP（${quotes.length} 张）`}
          </button>
          <button type="button" disabled={disabled || !quotes.length} onClick={long}>
            {busy === "long" ? "生成中…" : "长图 PNG"}
          </button>
        </div>
      </section>
      <BigTitleSection busy={busy} run={run} save={save} />
      <DigestSection busy={busy} run={run} save={save} font={prefs.font} pickEmphasis={pickEmphasis} />
      <p className="qc-msg" data-testid="share-msg" role="status">
        {msg}
      </p>
    </div>
  );
}

/** One row of segment buttons; the chosen one is marked. */
export function Choice({ choices, value, onChange }: { choices: readonly { key: string; label: string }[]; value: string; onChange(v: string): void }) {
  return (
    <span className="qc-choice">
      {choices.map((c) => (
        <button key={c.key} type="button" className={value === c.key ? "on" : ""} aria-pressed={value === c.key} onClick={() => onChange(c.key)}>
          {c.label}
        </button>
      ))}
    </span>
  );
}

interface SectionProps {
  busy: Busy;
  run(which: Busy, work: () => Promise<string>, failure: string): Promise<void>;
  save: SaveImage;
}

function Field({ label, value, onChange, lines = 1 }: { label: string; value: string; onChange(v: string): void; lines?: number }) {
  return (
    <label className="qc-row">
      <span className="qc-label">{label}</span>
      {lines > 1 ? <textarea className="qc-brand" rows={lines} value={value} onChange={(e) => onChange(e.target.value)} /> : <input className="qc-brand" value={value} onChange={(e) => onChange(e.target.value)} />}
    </label>
  );
}

function BigTitleSection({ busy, run, save }: SectionProps) {
  const [title, setTitle] = useState("这本书，我劝你别在深夜看");
  const [highlight, setHighlight] = useState("深夜");
  const [sub, setSub] = useState("好书推荐 ｜ 底层逻辑");
  const [scheme, setScheme] = useState<"yellow" | "white">("yellow");
  const make = () =>
    run(
      "big",
      async () => {
        if (!title.trim()) return "请先填写封面标题";
        const blob = await renderBigTitleCover({ title, highlight, scheme, sub });
        await save(blob, `quillmar-大字报封面-${cleanFilePart(title.trim(), 16, true)}.png`, "image/png");
        return "大字报封面已生成（1080×1440，小红书首图）";
      },
      "生成封面失败",
    );
  return (
    <section className="qc-section" data-testid="big-title">
      <div className="qc-head">
        <b>大字报封面</b>
        <span>手填标题 · 小红书首图 1080×1440</span>
      </div>
      <p className="qc-note">标题里用「｜」或换行自己断行；高亮字留空则不高亮。</p>
      <Field label="标题" value={title} onChange={setTitle} lines={2} />
      <Field label="高亮字" value={highlight} onChange={setHighlight} />
      <Field label="底部" value={sub} onChange={setSub} />
      <div className="qc-row">
        <span className="qc-label">配色</span>
        <Choice
          choices={[
            { key: "yellow", label: "黄底红字" },
            { key: "white", label: "白底黄块" },
          ]}
          value={scheme}
          onChange={(v) => setScheme(v === "white" ? "white" : "yellow")}
        />
      </div>
      <div className="qc-actions">
        <button type="button" disabled={busy !== ""} onClick={make}>
          {busy === "big" ? "生成中…" : "生成大字报封面 PNG"}
        </button>
      </div>
    </section>
  );
}

function DigestSection({ busy, run, save, font, pickEmphasis }: SectionProps & { font: string; pickEmphasis?: (note: string) => string }) {
  const [quote, setQuote] = useState("真正的财务自由，不是拥有多少钱，而是心境的自由。");
  const [note, setNote] = useState("读到这里停了很久。钱能买来选择，其实买不来心安；心安，要靠自己给。");
  const [highlight, setHighlight] = useState("财务自由，心境");
  const [book, setBook] = useState("金钱心理学");
  const make = () =>
    run(
      "digest",
      async () => {
        if (!quote.trim()) return "请先填写金句";
        const reflection = note.trim();
        const blob = await renderDigestCard({ quote, note: reflection, noteEmphasis: pickEmphasis?.(reflection) ?? "", highlight, book, font });
        await save(blob, `quillmar-文摘卡-${cleanFilePart(quote.trim(), 16, true)}.png`, "image/png");
        return "QUILLMAR 文摘卡已生成（1080×1440）";
      },
      "生成文摘卡失败",
    );
  return (
    <section className="qc-section" data-testid="digest-card">
      <div className="qc-head">
        <b>QUILLMAR 文摘卡</b>
        <span>金句 + 感悟 · 纯蓝黑 1080×1440</span>
      </div>
      <p className="qc-note">写一句打动你的金句，再写下你的感悟；高亮字用逗号分隔。</p>
      <Field label="金句" value={quote} onChange={setQuote} lines={2} />
      <Field label="感悟" value={note} onChange={setNote} lines={3} />
      <Field label="高亮字" value={highlight} onChange={setHighlight} />
      <Field label="书名" value={book} onChange={setBook} />
      <div className="qc-actions">
        <button type="button" disabled={busy !== ""} onClick={make}>
          {busy === "digest" ? "生成中…" : "生成 QUILLMAR 文摘卡 PNG"}
        </button>
      </div>
    </section>
  );
}
