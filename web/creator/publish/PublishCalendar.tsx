// The publish calendar: the month's plan and record as a grid, a day box, planned and posted lists, a form
// to plan a post by hand, the numbers of each posted post with its review hint, and a ranking of platforms
// and topic types. Every action writes the log and reads it back.
import { useState } from "react";
import { formatDay, parseDay, startOfDay } from "../drafts/days";
import { PLATFORMS, getPlatform } from "../platforms";
import {
  deletePublishEntry,
  loadPublishLog,
  markPublishPlanned,
  markPublishPosted,
  schedulePost,
  updatePublishMetrics,
  upsertPublishEntry,
  type PublishEntry,
} from "./log";
import { MetricsForm } from "./MetricsForm";
import { Ranking } from "./Ranking";
import { PlatformBadge } from "./PlatformBadge";
import { analyzePost, compactNumber, engagementRate, entryDay, monthGrid, percentText, publishStats, type CalendarCell } from "./review";
import "./calendar.css";

export interface CalendarPreset {
  platform: string;
  title: string;
  bookTitle: string;
  topicType: string;
  hasImages: boolean;
}

export interface PublishCalendarProps {
  defaultTopicType?: string;
  /** The studio's current copy, offered for quick scheduling. */
  preset?: CalendarPreset;
}

const WEEKDAYS = ["一", "二", "三", "四", "五", "六", "日"];

interface AddForm {
  platform: string;
  title: string;
  bookTitle: string;
  topicType: string;
  date: string;
  url: string;
}

function cellClass(c: CalendarCell, selected: number | null, now: number): string {
  const marks = ["pc-cell"];
  if (!c.inMonth) marks.push("out");
  if (c.today) marks.push("today");
  if (c.ts === selected) marks.push("selected");
  if (c.records.length) marks.push("has");
  if (c.records.length && c.records.every((e) => e.status === "posted")) marks.push("all-posted");
  if (!c.today && c.records.some((e) => e.status === "planned" && e.scheduledAt > 0 && e.scheduledAt < now)) marks.push("late");
  return marks.join(" ");
}

const cellTip = (c: CalendarCell) => (c.records.length ? c.records.map((e) => `${getPlatform(e.platform).name} · ${e.title}`).join("\n") : formatDay(c.ts));

const sideLine = (e: PublishEntry) => [e.topicType, e.bookTitle && `《${e.bookTitle}》`].filter(Boolean).join(" · ");

export function PublishCalendar({ defaultTopicType = "", preset }: PublishCalendarProps) {
  const [log, setLog] = useState(() => loadPublishLog());
  const [month, setMonth] = useState(() => ({ y: new Date().getFullYear(), m: new Date().getMonth() }));
  const [selected, setSelected] = useState<number | null>(null);
  const [form, setForm] = useState<"add" | null>(null);
  const [metricsOpen, setMetricsOpen] = useState<string | null>(null);
  const [fields, setFields] = useState<AddForm>(() => ({ platform: "xiaohongshu", title: "", bookTitle: "", topicType: defaultTopicType, date: formatDay(Date.now()), url: "" }));

  const now = Date.now();
  const today = startOfDay(now);
  const reread = () => setLog(loadPublishLog());
  const act = (change: () => void) => {
    change();
    reread();
  };

  const cells = monthGrid(month.y, month.m, log, now);
  const stats = publishStats(log, now);
  const monthCount = cells.filter((c) => c.inMonth).reduce((n, c) => n + c.records.length, 0);
  const dayText = selected !== null ? formatDay(selected) : "";
  const dayEntries = selected !== null ? log.filter((e) => entryDay(e) === dayText) : [];
  const planned = log.filter((e) => e.status === "planned");
  const posted = log.filter((e) => e.status === "posted");

  const shiftMonth = (by: number) => setMonth(({ y, m }) => ({ y: y + Math.floor((m + by) / 12), m: (((m + by) % 12) + 12) % 12 }));
  const showDay = (ts: number) => {
    setSelected(ts);
    const d = new Date(ts);
    setMonth({ y: d.getFullYear(), m: d.getMonth() });
  };

  const quickSchedule = () => {
    if (!preset) return;
    const entry = schedulePost({
      platform: preset.platform,
      title: preset.title || "未命名",
      bookTitle: preset.bookTitle,
      topicType: preset.topicType,
      hasImages: preset.hasImages,
      date: selected ?? today,
    });
    reread();
    showDay(startOfDay(entry.scheduledAt));
    setForm(null);
  };

  const openForm = (day: number | null) => {
    setFields({
      platform: preset?.platform || "xiaohongshu",
      title: preset?.title ?? "",
      bookTitle: preset?.bookTitle ?? "",
      topicType: preset?.topicType || defaultTopicType,
      date: formatDay(day ?? today),
      url: "",
    });
    setForm("add");
  };

  const submit = () => {
    if (!fields.title.trim()) return;
    act(() =>
      upsertPublishEntry({
        platform: fields.platform,
        title: fields.title.trim(),
        bookTitle: fields.bookTitle.trim(),
        topicType: fields.topicType.trim(),
        url: fields.url.trim(),
        scheduledAt: parseDay(fields.date),
        status: "planned",
      }),
    );
    setForm(null);
  };

  const toggleMetrics = (id: string) => setMetricsOpen((open) => (open === id ? null : id));
  const openLink = (url: string) => {
    try {
      window.open(url, "_blank", "noopener");
    } catch {
      // a blocked window is left alone
    }
  };
  const set = (key: keyof AddForm) => (e: { target: { value: string } }) => setFields((f) => ({ ...f, [key]: e.target.value }));

  // "排当前这条" (with a preset) and "+ 排一条", in the month header and in the day box
  const scheduleButtons = (quickTestId: string) => (
    <>
      {preset && (
        <button type="button" className="pc-btn primary" data-testid={quickTestId} onClick={quickSchedule}>
          排当前这条
        </button>
      )}
      <button type="button" className="pc-btn" onClick={() => openForm(selected)}>
        + 排一条
      </button>
    </>
  );

  return (
    <div className="pc-root" data-testid="creator-calendar">
      <div className="pc-overview">
        <div className="pc-stat">
          <b>{monthCount}</b>
          <span>本月安排</span>
        </div>
        <div className="pc-stat">
          <b>{stats.posted}</b>
          <span>已发</span>
        </div>
        <div className={"pc-stat" + (stats.overdue > 0 ? " hot" : "")}>
          <b>{stats.overdue}</b>
          <span>逾期未发</span>
        </div>
        <div className="pc-stat">
          <b>{compactNumber(stats.views)}</b>
          <span>累计曝光</span>
        </div>
        <div className="pc-stat">
          <b>{compactNumber(stats.likes + stats.collects + stats.comments)}</b>
          <span>累计互动</span>
        </div>
      </div>

      <div className="pc-head">
        <button type="button" className="pc-nav" aria-label="上个月" onClick={() => shiftMonth(-1)}>
          ‹
        </button>
        <span className="pc-month">
          {month.y} 年 {month.m + 1} 月
        </span>
        <button type="button" className="pc-nav" aria-label="下个月" onClick={() => shiftMonth(1)}>
          ›
        </button>
        <button
          type="button"
          className="pc-btn"
          onClick={() => {
            setMonth({ y: new Date(now).getFullYear(), m: new Date(now).getMonth() });
            setSelected(null);
          }}
        >
          回到本月
        </button>
        <span className="pc-spacer" />
        {scheduleButtons("pc-quick-schedule")}
      </div>

      <div className="pc-grid">
        {WEEKDAYS.map((w) => (
          <div key={w} className="pc-weekday">
            {w}
          </div>
        ))}
        {cells.map((c) => (
          <button key={c.ts} type="button" className={cellClass(c, selected, now)} title={cellTip(c)} onClick={() => setSelected((s) => (s === c.ts ? null : c.ts))}>
            <span className="pc-daynum">{c.day}</span>
            <span className="pc-dots">
              {c.records.slice(0, 3).map((e) => (
                <i key={e.id} style={{ background: getPlatform(e.platform).accent }} />
              ))}
            </span>
          </button>
        ))}
      </div>

      {selected !== null && (
        <div className="pc-day" data-testid="pc-day">
          <div className="pc-day-head">
            <b>{dayText}</b>
            <span className="pc-dim">{dayEntries.length} 条</span>
            <span className="pc-spacer" />
            {scheduleButtons("pc-quick-schedule-day")}
            <button type="button" className="pc-btn" onClick={() => setSelected(null)}>
              关闭
            </button>
          </div>
          {dayEntries.length === 0 ? (
            <p className="pc-empty">这天还没有安排</p>
          ) : (
            dayEntries.map((e) => (
              <div key={e.id} className="pc-item">
                <PlatformBadge platform={e.platform} />
                <span className="pc-title">{e.title}</span>
                <span className={"pc-state " + e.status}>{e.status === "posted" ? "已发" : "待发"}</span>
                {e.status === "posted" ? (
                  <button type="button" className="pc-link" onClick={() => toggleMetrics(e.id)}>
                    填数据
                  </button>
                ) : (
                  <button type="button" className="pc-link" onClick={() => act(() => markPublishPosted(e.id))}>
                    标记已发
                  </button>
                )}
              </div>
            ))
          )}
        </div>
      )}

      {form === "add" && (
        <div className="pc-form" data-testid="pc-form">
          <div className="pc-form-row">
            <select aria-label="平台" value={fields.platform} onChange={set("platform")}>
              {PLATFORMS.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
            <input type="date" aria-label="日期" value={fields.date} onChange={set("date")} />
          </div>
          <input placeholder="标题（必填）" value={fields.title} onChange={set("title")} />
          <div className="pc-form-row">
            <input placeholder="书名（可选）" value={fields.bookTitle} onChange={set("bookTitle")} />
            <input placeholder="选题类型（如 金句共鸣）" value={fields.topicType} onChange={set("topicType")} />
          </div>
          <input placeholder="发布链接（可选，发了再填也行）" value={fields.url} onChange={set("url")} />
          <div className="pc-form-row">
            <button type="button" className="pc-btn primary" disabled={!fields.title.trim()} onClick={submit}>
              排期
            </button>
            <button type="button" className="pc-btn" onClick={() => setForm(null)}>
              取消
            </button>
          </div>
        </div>
      )}

      <section className="pc-list" data-testid="pc-planned">
        <h4>
          待发 <span className="pc-dim">{planned.length}</span>
        </h4>
        {planned.length === 0 ? (
          <p className="pc-empty">还没有排期。</p>
        ) : (
          planned.map((e) => (
            <div key={e.id} className="pc-item">
              <PlatformBadge platform={e.platform} />
              <span className="pc-title">{e.title}</span>
              <span className="pc-dim">{e.scheduledAt ? formatDay(e.scheduledAt) : "未排期"}</span>
              {e.scheduledAt > 0 && e.scheduledAt < today && <span className="pc-late">已逾期</span>}
              {sideLine(e) && <span className="pc-dim pc-side">{sideLine(e)}</span>}
              <span className="pc-spacer" />
              <button type="button" className="pc-link" onClick={() => act(() => markPublishPosted(e.id))}>
                标记已发
              </button>
              <button type="button" className="pc-link danger" onClick={() => act(() => deletePublishEntry(e.id))}>
                删
              </button>
            </div>
          ))
        )}
      </section>

      <section className="pc-list" data-testid="pc-posted">
        <h4>
          已发 · 数据回流 <span className="pc-dim">{posted.length}</span>
        </h4>
        {posted.length === 0 ? (
          <p className="pc-empty">标记已发后可回填数据。</p>
        ) : (
          posted.map((e) => {
            const m = e.metrics;
            const review = analyzePost(m);
            return (
              <div key={e.id} className="pc-post">
                <div className="pc-item">
                  <PlatformBadge platform={e.platform} />
                  <span className="pc-dim">{formatDay(e.postedAt || e.scheduledAt)}</span>
                  {m.views > 0 && <span className="pc-rate">互动率 {percentText(engagementRate(m))}</span>}
                </div>
                <div className="pc-title">{e.title}</div>
                {sideLine(e) && <div className="pc-dim pc-side">{sideLine(e)}</div>}
                {m.views > 0 && (
                  <>
                    <div className="pc-numbers">
                      <span>曝光 {compactNumber(m.views)}</span>
                      <span>赞 {compactNumber(m.likes)}</span>
                      <span>藏 {compactNumber(m.collects)}</span>
                      <span>评 {compactNumber(m.comments)}</span>
                      <span>涨粉 {compactNumber(m.follows)}</span>
                    </div>
                    <div className={"pc-review focus-" + review.focus} data-testid="pc-review" data-focus={review.focus}>
                      <b>复盘</b>
                      <span>点击 {review.ctr === null ? "—" : percentText(review.ctr)}</span>
                      <span>时长 {review.avgSeconds}s</span>
                      <span>收藏 {percentText(review.collectRate)}</span>
                      <p>{review.next}</p>
                    </div>
                  </>
                )}
                {metricsOpen === e.id && <MetricsForm metrics={m} onChange={(key, value) => act(() => updatePublishMetrics(e.id, { [key]: value }))} />}
                <div className="pc-actions">
                  <button type="button" className="pc-link" onClick={() => toggleMetrics(e.id)}>
                    {metricsOpen === e.id ? "收起数据" : "填数据"}
                  </button>
                  {e.url && (
                    <button type="button" className="pc-link" onClick={() => openLink(e.url)}>
                      看链接
                    </button>
                  )}
                  <button type="button" className="pc-link" onClick={() => act(() => markPublishPlanned(e.id))}>
                    撤回
                  </button>
                  <button type="button" className="pc-link danger" onClick={() => act(() => deletePublishEntry(e.id))}>
                    删
                  </button>
                </div>
              </div>
            );
          })
        )}
      </section>

      {(stats.bestPlatform || stats.bestTopicType) && <Ranking log={log} stats={stats} />}

      {log.length === 0 && <p className="pc-empty">出稿后点「排期」自动进来。</p>}
    </div>
  );
}
