// "学习报告": a week, a month or all time of study, computed on the device, with a tab that says which
// figures could not be computed and how each one is defined; exported as Markdown.
import { useCallback, useState } from "react";
import { StudyViewFrame } from "../../ai";
import { repo } from "../../store";
import { Icon } from "../../ui/Icon";
import { Section, StudyDialog } from "../dialog/StudyDialog";
import { exportMarkdown } from "../dialog/exportMarkdown";
import { useToast } from "../useToast";
import { buildLearningReport, formatDuration, learningReportMarkdown, pageText, percent, type LearningReport } from "./learningReport";
import { reportPeriod, type ReportPeriodKind } from "./period";
import "./report.css";

export interface LearningReportViewProps {
  onOpenBook(bookId: string): void;
  onClose(): void;
}

const PERIODS: { kind: ReportPeriodKind; label: string }[] = [
  { kind: "week", label: "本周" },
  { kind: "month", label: "本月" },
  { kind: "all", label: "全部" },
];

export const DEFINITIONS = [
  "学习时长：阅读器在阅读会话结束时按秒记录，按会话开始时间归属到某一天。",
  "活跃天数：本期出现阅读会话的天数（去重）。",
  "阅读进度：取该书最后保存的进度比率；「几天前读过」取 lastReadAt。",
  "正确率：只统计复习卡片的真实作答（总作答 − 答错）/ 总作答。",
  "高频内容：本期划线文本里出现 ≥2 次的 3–6 字片段（粗粒度，不做分词）。",
];

/** The report from the repository's current records. */
export function reportFromRepository(kind: ReportPeriodKind, now = Date.now()): LearningReport {
  const books = repo.listBooks();
  const ids = new Set(books.map((b) => b.id));
  const data = {
    books,
    progress: repo.listProgress(),
    marks: repo.listMarksAll().filter((m) => ids.has(m.bookId)),
    sessions: repo.listReadingSessions(),
    cards: repo.listCards(),
  };
  return buildLearningReport(data, reportPeriod(kind, now), now);
}

function Figure({ label, value }: { label: string; value: string | number }) {
  return (
    <div className="st-kv">
      <span className="st-kv-value">{value}</span>
      <span className="st-kv-label">{label}</span>
    </div>
  );
}

function ReportTab({ r, onOpenBook }: { r: LearningReport; onOpenBook(id: string): void }) {
  const started = r.books.filter((b) => b.ratio > 0);
  const m = r.mastery;
  return (
    <>
      <Section title="学习时长">
        <div className="st-kvs">
          <Figure label="本期" value={formatDuration(r.minutes.period)} />
          <Figure label="本月" value={formatDuration(r.minutes.month)} />
          <Figure label="总计" value={formatDuration(r.minutes.total)} />
          <Figure label="活跃天数" value={r.activeDays} />
        </div>
      </Section>
      <Section title="阅读进度">
        {started.length ? (
          started.map((b) => (
            <div key={b.bookId} className="st-bar">
              <div className="st-bar-head">
                <button type="button" className="st-book-link" onClick={() => onOpenBook(b.bookId)}>
                  {"《" + b.title + "》"}
                </button>
                <span className="st-bar-meta">
                  {percent(b.ratio) + "%（" + pageText(b) + "）" + (b.daysSinceRead !== null ? " · " + b.daysSinceRead + " 天前读过" : "") + (b.minutes ? " · 本期 " + b.minutes + " 分钟" : "")}
                </span>
              </div>
              <div className="st-bar-track">
                <div className="st-bar-fill" style={{ width: Math.min(100, b.ratio * 100) + "%" }} />
              </div>
            </div>
          ))
        ) : (
          <div className="st-absent">还没有书产生阅读进度</div>
        )}
      </Section>
      <Section title="笔记统计">
        <div className="st-line">{"划线 " + r.notes.highlights + " 条（带笔记 " + r.notes.withNote + " 条）"}</div>
        {r.notes.topConcepts.length > 0 && (
          <div className="st-chips">
            高频内容：
            {r.notes.topConcepts.map((c) => (
              <span key={c.term} className="st-chip">
                {c.term + " ×" + c.count}
              </span>
            ))}
          </div>
        )}
      </Section>
      <Section title="知识掌握度">
        <div className="st-kvs">
          <Figure label="卡片" value={m.totalCards} />
          <Figure label="已复习" value={m.reviewed} />
          <Figure label="待复习" value={m.due} />
          <Figure label="正确率" value={m.accuracy === null ? "—" : percent(m.accuracy) + "%"} />
        </div>
        {m.weak.length > 0 && (
          <div className="st-weak">
            <div className="st-weak-title">薄弱概念（正确率从低到高）</div>
            <ul className="st-list">
              {m.weak.map((w, i) => (
                <li key={i}>{w.front + " — 正确率 " + percent(w.accuracy) + "%（已复习 " + w.reviews + " 次）"}</li>
              ))}
            </ul>
          </div>
        )}
      </Section>
      <Section title="学习建议">
        <ol className="st-list">
          {r.suggestions.map((s, i) => (
            <li key={i}>{s}</li>
          ))}
        </ol>
      </Section>
    </>
  );
}

function DataTab({ r }: { r: LearningReport }) {
  return (
    <>
      {r.gaps.length ? (
        <div className="st-warn">
          以下内容<b>无法计算</b>，原因是数据不足（不是"结果为 0"）：
          <ul className="st-list">
            {r.gaps.map((g) => (
              <li key={g}>{g}</li>
            ))}
          </ul>
        </div>
      ) : (
        <div className="st-line">本期数据完整：时长、进度、笔记、复习成绩都已经产生，报告里的每个数字都有来源。</div>
      )}
      <Section title="口径说明">
        <ul className="st-list">
          {DEFINITIONS.map((d) => (
            <li key={d}>{d}</li>
          ))}
        </ul>
      </Section>
    </>
  );
}

export function LearningReportView({ onOpenBook, onClose }: LearningReportViewProps) {
  const [kind, setKind] = useState<ReportPeriodKind>("week");
  const [report, setReport] = useState(() => reportFromRepository("week"));
  const [tab, setTab] = useState("report");
  const [toast, showToast] = useToast();

  const recompute = useCallback((next: ReportPeriodKind) => {
    setKind(next);
    setReport(reportFromRepository(next));
  }, []);

  const save = async () => {
    const msg = await exportMarkdown("学习报告-" + report.period.label + ".md", learningReportMarkdown(report));
    if (msg) showToast(msg);
  };

  const accuracy = report.mastery.accuracy === null ? "暂无" : percent(report.mastery.accuracy) + "%";
  return (
    <StudyDialog label="学习报告" testId="learning-report" onClose={onClose}>
      <StudyViewFrame
        title={"学习报告（" + report.period.label + "）"}
        icon={<Icon name="chart" size={18} />}
        stats={"本期 " + formatDuration(report.minutes.period) + " · 活跃 " + report.activeDays + " 天 · 划线 " + report.notes.highlights + " 条 · 卡片正确率 " + accuracy}
        tabs={[
          { key: "report", label: "报告" },
          { key: "data", label: "数据说明 " + report.gaps.length },
        ]}
        active={tab}
        onTab={setTab}
        actions={
          <>
            <div className="seg st-period" role="group" aria-label="报告周期">
              {PERIODS.map((p) => (
                <button key={p.kind} type="button" className={p.kind === kind ? "seg-btn on" : "seg-btn"} aria-pressed={p.kind === kind} onClick={() => recompute(p.kind)}>
                  {p.label}
                </button>
              ))}
            </div>
            <button type="button" className="btn ghost" onClick={() => recompute(kind)}>
              刷新
            </button>
            <button type="button" className="btn" onClick={() => void save()}>
              导出 Markdown
            </button>
          </>
        }
        toast={toast}
        onClose={onClose}
      >
        {tab === "report" ? <ReportTab r={report} onOpenBook={onOpenBook} /> : <DataTab r={report} />}
      </StudyViewFrame>
    </StudyDialog>
  );
}
