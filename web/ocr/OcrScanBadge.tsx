// The reader's badge for a scanned PDF: what OCR has made of the book, and the one thing to do next.
import { useState } from "react";
import { isDesktopRuntime } from "../host/bridge";
import { BADGE } from "./messages";
import { cancelOcr, startOcrWithConfirm, useOcrProbe, useOcrState } from "./ocrQueue";
import type { OcrJobState } from "./queue";
import type { OcrProbe } from "../host/ocr";
import { OcrInstallGuide } from "./OcrInstallGuide";

export interface OcrScanBadgeProps {
  bookId: string;
  /** The book's own PDF: its `originRef` when present, else a file-path `sourceRef`, else empty. */
  srcPath: string;
  pages: number;
}

export type BadgeKind = "muted" | "done" | "busy" | "warn" | "idle";

export interface BadgeView {
  kind: BadgeKind;
  text: string;
  title: string;
}

const percentOf = (page: number, total: number) => (total > 0 ? Math.round((page / total) * 100) : 0);

/** The first matching row wins. */
export function badgeView(desktop: boolean, state: OcrJobState, probe: OcrProbe | null): BadgeView {
  if (!desktop) return { kind: "muted", text: BADGE.muted, title: BADGE.mutedTitle };
  if (state.phase === "done") return { kind: "done", text: BADGE.done, title: BADGE.doneTitle };
  if (state.phase === "running" || state.phase === "queued") {
    const stage = state.stage === "loading" ? BADGE.stageLoading : state.stage === "starting" ? BADGE.stageStarting : "";
    return { kind: "busy", text: BADGE.busy(state.page, state.total) + stage, title: BADGE.busyTitle(percentOf(state.page, state.total)) };
  }
  if (state.phase === "unsupported" || (probe && !probe.available)) {
    return { kind: "warn", text: BADGE.warn, title: BADGE.warnTitle(state.error || probe?.detail || BADGE.noEngine) };
  }
  return { kind: "idle", text: BADGE.idle, title: state.error ? BADGE.retryTitle(state.error) : BADGE.idleTitle };
}

export function OcrScanBadge({ bookId, srcPath, pages }: OcrScanBadgeProps) {
  const state = useOcrState(bookId);
  const [guide, setGuide] = useState(false);
  const probe = useOcrProbe();
  const view = badgeView(isDesktopRuntime(), state, probe);
  if (view.kind === "muted" || view.kind === "done") {
    return (
      <span className={`scan-badge ${view.kind}`} title={view.title}>
        {view.text}
      </span>
    );
  }
  const onClick = () => {
    if (view.kind === "busy") void cancelOcr(bookId);
    else if (view.kind === "warn") setGuide(true);
    else void startOcrWithConfirm({ bookId, srcPath, pages });
  };
  return (
    <>
      <button type="button" className={view.kind === "idle" ? "scan-badge" : `scan-badge ${view.kind}`} title={view.title} onClick={onClick}>
        {view.text}
      </button>
      {/* opened from the badge: closing it records no dismissal */}
      <OcrInstallGuide open={guide} onClose={() => setGuide(false)} />
    </>
  );
}
