// The "stats" page: thirty days of reading time as bars and a heat strip, completion per book, note
// statistics with frequent words, recent books and a usage overview. Computed once when shown.
import { useState } from "react";
import { repo } from "../../store";
import {
  STATS_DAYS,
  completionList,
  computeUsageOverview,
  countedMarks,
  dailyMinutes,
  heatLevel,
  keywordFontPx,
  noteStats,
  recentBooks,
} from "./stats";
import "./stats.css";

export interface StatsViewProps {
  onOpenBook(bookId: string): void;
  onBack?: () => void;
}

function computeAll(now: number) {
  const books = repo.listBooks();
  const progress = repo.listProgress();
  const sessions = repo.listReadingSessions();
  const marks = countedMarks(books, repo.listMarksAll());
  const days = dailyMinutes(sessions, STATS_DAYS, now);
  return {
    days,
    completion: completionList(books, progress),
    recent: recentBooks(books),
    notes: noteStats(marks),
    usage: computeUsageOverview(books, marks, sessions, progress, now),
  };
}

const fixed1 = (x: number) => x.toFixed(1);
const COLOR_NAMES: Record<string, string> = { yellow: "黄", green: "绿", blue: "蓝", red: "红" };
const colorName = (c: string) => COLOR_NAMES[c] ?? c;

export function StatsView({ onOpenBook, onBack }: StatsViewProps) {
  const [s] = useState(() => computeAll(Date.now()));
  const largest = Math.max(1, ...s.days.map((d) => d.minutes));
  const total = s.days.reduce((sum, d) => sum + d.minutes, 0);
  const u = s.usage;
  return (
    <div className="stats" data-testid="stats">
      <div className="stats-head">
        <div>
          <h2>阅读统计</h2>
          <div className="stats-sub">{"最近 " + STATS_DAYS + " 天 · 本地数据，不上传"}</div>
        </div>
        {onBack && (
          <button className="btn stats-back" onClick={onBack}>
            ← 书架
          </button>
        )}
      </div>

      <section className="stat-card">
        <h3>每日阅读时长</h3>
        <div className="stat-bars">
          {s.days.map((d) => (
            <div key={d.date} className="stat-bar" title={d.date + "：" + fixed1(d.minutes) + " 分钟"}>
              <div className="bar-track">
                <div className="bar-fill" style={{ height: Math.round((d.minutes / largest) * 100) + "%" }} />
              </div>
              <span className="bar-label">{d.date.slice(5)}</span>
            </div>
          ))}
        </div>
        <div className="stat-foot">{"近 30 天累计 " + Math.round(total) + " 分钟 · 日均 " + Math.round((total / 30) * 10) / 10 + " 分钟"}</div>
      </section>

      <section className="stat-card">
        <h3>阅读热力图</h3>
        <div className="heatmap">
          {s.days.map((d) => (
            <div key={d.date} className={"heat-cell lvl-" + heatLevel(d.minutes)} title={fixed1(d.minutes) + " 分钟"} />
          ))}
        </div>
        <div className="stat-foot">颜色越深，当天读得越多</div>
      </section>

      <div className="stat-grid">
        <section className="stat-card">
          <h3>书籍完成度</h3>
          {s.completion.length === 0 ? (
            <div className="comp-empty">书架空空，先去导入几本书</div>
          ) : (
            <div className="completion-list">
              {s.completion.map((c) => {
                const pct = Math.round(c.ratio * 100);
                return (
                  <button key={c.id} className="comp-row" title="打开这本书" onClick={() => onOpenBook(c.id)}>
                    <span className="comp-title">{c.title}</span>
                    <span className="comp-track">
                      <span className="comp-fill" style={{ width: pct + "%" }} />
                    </span>
                    <span className="comp-pct">{pct + "%"}</span>
                  </button>
                );
              })}
            </div>
          )}
        </section>
        <section className="stat-card note-stats">
          <h3>笔记统计</h3>
          <div className="ns-row">
            <span>划线 / 笔记总数</span>
            <b>{s.notes.total}</b>
          </div>
          <div className="ns-row">
            <span>含笔记</span>
            <b>{s.notes.withNote}</b>
          </div>
          <div className="ns-row">
            <span>按颜色</span>
            <b>{s.notes.byColor.map(([c, n]) => colorName(c) + " " + n).join(" · ")}</b>
          </div>
          <div className="ns-h">高频词</div>
          {s.notes.total === 0 ? (
            <div className="kw-empty">还没有标注</div>
          ) : (
            <div className="kw-cloud">
              {s.notes.topKeywords.slice(0, 16).map((k) => (
                <span key={k.word} className="kw" style={{ fontSize: keywordFontPx(k.freq) + "px" }}>
                  {k.word}
                </span>
              ))}
            </div>
          )}
        </section>
      </div>

      <section className="stat-card">
        <h3>最近阅读</h3>
        {s.recent.length === 0 ? (
          <div className="stat-foot">还没有阅读记录</div>
        ) : (
          <div className="recent-strip">
            {s.recent.map((b) => (
              <button key={b.id} className="recent-chip" onClick={() => onOpenBook(b.id)}>
                {b.title}
              </button>
            ))}
          </div>
        )}
      </section>

      <section className="stat-card">
        <h3>使用概览</h3>
        <div className="ops-grid">
          <Cell label="连续阅读" value={u.streak + " 天"} />
          <Cell label="活跃天数" value={u.activeDays + " 天"} />
          <Cell label="累计时长" value={u.totalHours + " 小时"} />
          <Cell label="活跃日均" value={u.avgMinutesPerActiveDay + " 分钟"} />
          <Cell label="近 7 天活跃" value={u.activeDays7 + " / 7"} />
          <Cell label="近 30 天活跃" value={u.activeDays30 + " / 30"} />
          <Cell label="读完" value={u.finishedBooks + " / " + u.totalBooks + " 本"} />
          <Cell label="标注" value={u.totalMarks + " 条"} />
        </div>
        <div className="stat-foot">以上为本机近似指标，全部在本地计算，不会上传任何数据；「留存」为活跃天数占比的粗略估算，非真实运营留存。</div>
      </section>
    </div>
  );
}

function Cell({ label, value }: { label: string; value: string }) {
  return (
    <div className="ops-cell">
      <span className="ops-label">{label}</span>
      <b className="ops-value">{value}</b>
    </div>
  );
}
