// "数据复盘": the numbers copied by hand from each platform's back office, their totals, the best publishing
// hour and the recent trend.
import { useEffect, useState } from "react";
import { DRAFT_PLATFORM_LABELS, listDrafts, type Draft } from "../drafts";
import { listMetrics, removeMetrics, saveMetrics, type PostMetrics } from "./metricsStore";
import { formatRate, summarizeMetrics } from "./metricsStats";
import { grouped, MetricsFigures, platformLabel } from "./MetricsCharts";
import "./metrics.css";

/** A draft handed over from the drafts box; a new token is a new hand-over. */
export interface MetricsSeed {
  token: number;
  draftId: string;
  title: string;
  platform: string;
  publishedAt: number;
}

const NUMBER_FIELDS = [
  ["views", "阅读"],
  ["likes", "点赞"],
  ["saves", "收藏"],
  ["comments", "评论"],
  ["followers", "涨粉（可空）"],
] as const;
type NumberField = (typeof NUMBER_FIELDS)[number][0];

interface Form extends Record<NumberField, string> {
  id?: string;
  draftId?: string;
  title: string;
  platform: string;
  /** "YYYY-MM-DDTHH:mm", local. */
  time: string;
  note: string;
}

const DRAFT_CHOICES = 30;
const two = (n: number) => String(n).padStart(2, "0");

export function toLocalInput(t: number): string {
  const d = new Date(t);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** Only digits survive typing: "1.5k" becomes "15". */
export const digitsOnly = (text: string) => text.replace(/\D+/g, "");

function emptyForm(over: Partial<Form> = {}): Form {
  return { title: "", platform: "xiaohongshu", time: toLocalInput(Date.now()), note: "", views: "", likes: "", saves: "", comments: "", followers: "", ...over };
}

const formFromDraft = (d: Pick<MetricsSeed, "draftId" | "title" | "platform" | "publishedAt">) =>
  emptyForm({ draftId: d.draftId, title: d.title, platform: d.platform, time: toLocalInput(d.publishedAt) });

function formFromEntry(m: PostMetrics): Form {
  const count = (n: number | undefined) => (n === undefined ? "" : String(n));
  return {
    id: m.id, draftId: m.draftId, title: m.title, platform: m.platform, time: toLocalInput(m.publishedAt), note: m.note ?? "",
    views: count(m.views), likes: count(m.likes), saves: count(m.saves), comments: count(m.comments), followers: count(m.followers),
  };
}

/** The seed last used to fill the form, so that showing the page again does not fill it again. */
let lastSeedToken = 0;

export function MetricsPage({ seed }: { seed?: MetricsSeed }) {
  const [entries, setEntries] = useState<PostMetrics[]>(listMetrics);
  const [drafts] = useState<Draft[]>(listDrafts);
  const [form, setForm] = useState<Form | null>(null);
  const [msg, setMsg] = useState("");

  useEffect(() => {
    if (!seed || seed.token === lastSeedToken) return;
    lastSeedToken = seed.token;
    setForm(formFromDraft(seed));
    setMsg("已从草稿带出标题与平台，填完数字点保存");
  }, [seed]);

  const edit = (patch: Partial<Form>) => setForm((f) => (f ? { ...f, ...patch } : f));
  const fromDraft = (id: string) => {
    const d = drafts.find((x) => x.id === id);
    if (d) setForm(formFromDraft({ draftId: d.id, title: d.title, platform: d.platform, publishedAt: d.scheduledAt || Date.now() }));
  };

  const save = () => {
    if (!form) return;
    if (!form.title.trim()) return setMsg("请填标题");
    const time = new Date(form.time).getTime();
    const num = (s: string) => (s === "" ? 0 : Number(s));
    saveMetrics({
      ...(form.id ? { id: form.id } : {}),
      ...(form.draftId ? { draftId: form.draftId } : {}),
      title: form.title.trim(),
      platform: form.platform,
      publishedAt: Number.isFinite(time) ? time : Date.now(),
      views: num(form.views),
      likes: num(form.likes),
      saves: num(form.saves),
      comments: num(form.comments),
      followers: form.followers === "" ? undefined : Number(form.followers),
      note: form.note.trim() || undefined,
    });
    setEntries(listMetrics());
    setForm(null);
    setMsg("已保存");
  };

  const remove = (m: PostMetrics) => {
    if (!window.confirm("删除这条记录？")) return;
    removeMetrics(m.id);
    setEntries(listMetrics());
    setMsg("已删除");
  };

  return (
    <div className="mx-page" data-testid="metrics-page">
      <div className="mx-head">
        <div>
          <h3>数据复盘</h3>
          <p className="mx-dim">手动录入平台后台的数字，用来看趋势与最佳发布时段</p>
        </div>
        <div className="mx-head-actions">
          {drafts.length > 0 && (
            <select aria-label="从草稿箱导入" value="" onChange={(e) => fromDraft(e.target.value)}>
              <option value="">从草稿箱导入…</option>
              {drafts.slice(0, DRAFT_CHOICES).map((d) => (
                <option key={d.id} value={d.id}>
                  {d.title || "未命名"}
                </option>
              ))}
            </select>
          )}
          <button type="button" className="btn primary" onClick={() => setForm(emptyForm())}>
            + 录入一篇
          </button>
        </div>
      </div>
      {msg && (
        <p className="mx-msg" role="status">
          {msg}
        </p>
      )}
      {form && (
        <div className="mx-form" data-testid="mx-form">
          <input placeholder="标题（如书名）" value={form.title} onChange={(e) => edit({ title: e.target.value })} />
          <div className="mx-form-row">
            <select aria-label="平台" value={form.platform} onChange={(e) => edit({ platform: e.target.value })}>
              {Object.entries(DRAFT_PLATFORM_LABELS).map(([v, label]) => (
                <option key={v} value={v}>
                  {label}
                </option>
              ))}
            </select>
            <input type="datetime-local" aria-label="发布时间" value={form.time} onChange={(e) => edit({ time: e.target.value })} />
          </div>
          <div className="mx-form-nums">
            {NUMBER_FIELDS.map(([key, label]) => (
              <label key={key}>
                <span>{label}</span>
                <input inputMode="numeric" value={form[key]} onChange={(e) => edit({ [key]: digitsOnly(e.target.value) })} />
              </label>
            ))}
          </div>
          <input placeholder="备注（可选，如：这条用了新封面）" value={form.note} onChange={(e) => edit({ note: e.target.value })} />
          <div className="mx-form-actions">
            <button type="button" className="btn primary" onClick={save}>
              保存
            </button>
            <button type="button" className="btn" onClick={() => setForm(null)}>
              取消
            </button>
          </div>
        </div>
      )}
      {entries.length === 0 ? (
        !form && <p className="mx-empty">还没有数据。</p>
      ) : (
        <>
          <MetricsFigures entries={entries} />
          <section className="mx-section">
            <h4>记录 {entries.length}</h4>
            {entries.map((m) => (
              <div key={m.id} className="mx-entry" data-testid="mx-entry">
                <div className="mx-entry-head">
                  <strong>{m.title}</strong>
                  <span className="mx-tag">{platformLabel(m.platform)}</span>
                  <span className="mx-dim">
                    {new Date(m.publishedAt).toLocaleString("zh-CN", { month: "numeric", day: "numeric", hour: "2-digit", minute: "2-digit", hour12: false })}
                  </span>
                  <span className="mx-rate">{formatRate(summarizeMetrics([m]).rate)}</span>
                </div>
                <p className="mx-entry-line">
                  阅读 {m.views} · 赞 {m.likes} · 藏 {m.saves} · 评 {m.comments}
                  {m.followers !== undefined && ` · 涨粉 ${m.followers}`}
                  {m.note && ` · ${m.note}`}
                </p>
                <div className="mx-entry-actions">
                  <button type="button" className="btn ghost" onClick={() => setForm(formFromEntry(m))}>
                    编辑
                  </button>
                  <button type="button" className="btn ghost" onClick={() => remove(m)}>
                    删除
                  </button>
                </div>
              </div>
            ))}
          </section>
        </>
      )}
    </div>
  );
}
