// The dock's progress reporter, handed to its panels through context: report(text, pct). Outside a dock
// it does nothing.
import { createContext, useContext, type ReactNode } from "react";

export type DockReport = (text: string, pct: number) => void;

const none: DockReport = () => {};
const ReportContext = createContext<DockReport>(none);

export function DockReportProvider(p: { report: DockReport; children: ReactNode }) {
  return <ReportContext.Provider value={p.report}>{p.children}</ReportContext.Provider>;
}

/** The dock's status setter (text, percent 0..100) for the panel it hosts. */
export const useDockStatus = (): DockReport => useContext(ReportContext);
