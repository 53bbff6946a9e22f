// The spans a learning report covers: the current week (from Monday), the current month, or all time.
import { dayKey } from "../stats/stats";

export type ReportPeriodKind = "week" | "month" | "all";

export interface ReportPeriod {
  kind: ReportPeriodKind;
  /** Unix ms, both ends inclusive. */
  start: number;
  end: number;
  label: string;
}

export function reportPeriod(kind: ReportPeriodKind, now: number): ReportPeriod {
  const d = new Date(now);
  if (kind === "week") {
    const sinceMonday = (d.getDay() + 6) % 7;
    const start = new Date(d.getFullYear(), d.getMonth(), d.getDate() - sinceMonday);
    const next = new Date(d.getFullYear(), d.getMonth(), d.getDate() - sinceMonday + 7);
    const end = next.getTime() - 1;
    return { kind, start: start.getTime(), end, label: dayKey(start) + " 至 " + dayKey(end) };
  }
  if (kind === "month") {
    const start = new Date(d.getFullYear(), d.getMonth(), 1).getTime();
    const end = new Date(d.getFullYear(), d.getMonth() + 1, 1).getTime() - 1;
    return { kind, start, end, label: d.getFullYear() + " 年 " + (d.getMonth() + 1) + " 月" };
  }
  return { kind, start: 0, end: now, label: "全部时间" };
}

export const withinPeriod = (p: Pick<ReportPeriod, "start" | "end">, t: number) => t >= p.start && t <= p.end;
