// The analysis tab of the study dock ("深度分析"): a deep reading of the open book by one of the four
// analysis experts, streamed live while the model writes, then shown as a report with its flow chart.
import { useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { ANALYSIS_EXPERTS, bookTypeInput, detectBookType, domainOfExpert, expertById, expertOfDomain, getBookTag, setBookTag, type ExpertId } from "../../domains";
import { aiReadiness, useAuthVersion } from "../../engines";
import { AiProgressBar, DockFrame, useAiProgress } from "../../frames";
import { runDeepAnalysis, type BookFullTextWithTitle, type ExpertAnalysis } from "../../pipelines";
import { Icon } from "../../../ui/Icon";
import { getBookAssets, openCreatorForBook, useAnalysisVersion, useDockStatus } from "./deps";
import { AnalysisBrief, AnalysisReport } from "./AnalysisReport";
import { storeAnalysis, storedAnalysis } from "./results";
import { ANALYSIS_TEXTS as T, DONE_FLASH_MS, SLOW_AFTER_MS } from "./texts";
import "./analysis.css";

export interface AnalysisViewProps {
  bookId: string;
  title: string;
  full: BookFullTextWithTitle;
  onJump?: (blockIdx: number) => void;
  onClose?: () => void;
  embed?: boolean;
  /** The dock is in full view. */
  wide?: boolean;
}

const hasText = (full: BookFullTextWithTitle) => full.text.trim() !== "" || full.chapters.some((c) => c.text.trim() !== "");
const frame = (fn: () => void) => (typeof requestAnimationFrame === "function" ? requestAnimationFrame(fn) : (setTimeout(fn, 16) as unknown as number));
const cancelFrame = (id: number) => (typeof cancelAnimationFrame === "function" ? cancelAnimationFrame(id) : clearTimeout(id));

/** The expert of the book's stored domain, or the detected one while the choice is "auto". */
function initialExpert(bookId: string, full: BookFullTextWithTitle): ExpertId {
  const tag = getBookTag(bookId);
  return tag === "auto" ? detectBookType(bookTypeInput(full)).id : expertOfDomain(tag);
}

export function AnalysisView({ bookId, full, wide }: AnalysisViewProps) {
  const analysisVersion = useAnalysisVersion(bookId);
  const authVersion = useAuthVersion();
  const readiness = useMemo(() => aiReadiness(), [authVersion]);
  const assets = useMemo(() => getBookAssets(bookId), [bookId, analysisVersion]);
  const progress = useAiProgress();
  const dock = useDockStatus();

  const [expertId, setExpertId] = useState<ExpertId>(() => initialExpert(bookId, full));
  const expert = expertById(expertId)!;
  const [result, setResult] = useState<ExpertAnalysis | null>(() => storedAnalysis(bookId, expertId));
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [streamed, setStreamed] = useState("");
  const [flash, setFlash] = useState(false);
  const [slow, setSlow] = useState(false);

  const mounted = useRef(true);
  const runningRef = useRef(false);
  const autoTried = useRef(false);
  const buffer = useRef("");
  const pending = useRef<number | null>(null);
  useEffect(
    () => () => {
      mounted.current = false;
      if (pending.current !== null) cancelFrame(pending.current);
    },
    [],
  );

  useEffect(() => {
    if (!flash) return;
    const timer = setTimeout(() => setFlash(false), DONE_FLASH_MS);
    return () => clearTimeout(timer);
  }, [flash]);

  useEffect(() => {
    if (!running) return setSlow(false);
    const timer = setTimeout(() => setSlow(true), SLOW_AFTER_MS);
    return () => clearTimeout(timer);
  }, [running]);

  async function run(id: ExpertId) {
    if (runningRef.current) return;
    if (!hasText(full)) {
      setError(T.noText);
      dock(T.noText, 100);
      return;
    }
    runningRef.current = true;
    setError(null);
    buffer.current = "";
    setStreamed("");
    setRunning(true);
    progress.reset();
    const onProgress = (label: string, done: number, total: number) => {
      if (mounted.current) progress.report(label, done, total);
      dock(label, total > 0 ? Math.round((done / total) * 100) : 0);
    };
    const onDelta = (piece: string) => {
      buffer.current += piece;
      if (pending.current === null && mounted.current)
        pending.current = frame(() => {
          pending.current = null;
          if (mounted.current) setStreamed(buffer.current);
        });
    };
    try {
      await new Promise<void>((ok) => frame(() => ok()));
      const made = await runDeepAnalysis(full, id, onProgress, onDelta);
      storeAnalysis(bookId, id, made);
      if (mounted.current) {
        setResult(made);
        setFlash(true);
      }
      dock(T.doneReport, 100);
    } catch (e) {
      const message = e instanceof Error ? e.message : String(e);
      console.error(T.logTag, e);
      if (mounted.current) setError(T.failed(message));
      dock(T.failedReport(message), 100);
    } finally {
      runningRef.current = false;
      if (pending.current !== null) cancelFrame(pending.current);
      pending.current = null;
      if (mounted.current) {
        setRunning(false);
        setStreamed(buffer.current);
      }
    }
  }

  // automatic start, at most once per mount and expert
  const current = result ?? storedAnalysis(bookId, expertId);
  useEffect(() => {
    if (autoTried.current || !readiness.ready || current || assets || analysisVersion === 0 || runningRef.current || !hasText(full)) return;
    autoTried.current = true;
    void run(expertId);
  }, [readiness.ready, current, assets, analysisVersion, expertId]);

  function choose(id: ExpertId) {
    if (id === expertId) return;
    setExpertId(id);
    setBookTag(bookId, domainOfExpert(id));
    const stored = storedAnalysis(bookId, id);
    setResult(stored);
    if (!stored) {
      autoTried.current = false;
      setError(null);
    }
  }

  if (!readiness.ready && !assets) {
    return (
      <DockFrame>
        <div className="an-panel an-signin">
          <p>{T.signIn}</p>
        </div>
      </DockFrame>
    );
  }

  const chooser = wide ? (
    <div className="an-experts" role="radiogroup">
      {ANALYSIS_EXPERTS.map((e) => (
        <button
          key={e.id}
          type="button"
          role="radio"
          aria-checked={e.id === expertId}
          className={e.id === expertId ? "an-expert on" : "an-expert"}
          style={{ "--an-accent": e.accent } as CSSProperties}
          title={`${e.name} · ${e.persona} · ${e.logic}`}
          onClick={() => choose(e.id)}
        >
          <Icon name={e.iconName} size={16} />
          <b>{e.short}</b>
          <small>{e.scope}</small>
        </button>
      ))}
    </div>
  ) : null;

  return (
    <DockFrame banner={chooser}>
      <div className="an-panel" style={{ "--an-accent": expert.accent } as CSSProperties}>
        {flash && (
          <div className="an-done" role="status">
            ✓{T.done}
          </div>
        )}
        {running && (
          <>
            <AiProgressBar label={progress.label} done={progress.done} total={progress.total} startedAt={progress.startedAt} />
            <pre className="an-stream" aria-live="polite">
              {streamed || (slow ? T.slow : T.connecting)}
            </pre>
          </>
        )}
        {error !== null && !running && (
          <div className="an-error" role="alert">
            <b>{T.failedTitle}</b>
            <p>{error}</p>
            <button type="button" className="btn" onClick={() => void run(expertId)}>
              {T.retry}
            </button>
          </div>
        )}
        {!running && result && <AnalysisReport analysis={result} onRegenerate={() => void run(expertId)} canRun={readiness.ready} />}
        {!running && !result && error === null && (
          <AnalysisBrief
            expert={expert}
            assets={assets}
            ready={readiness.ready}
            onStart={() => void run(expertId)}
            onCreator={() => openCreatorForBook(bookId)}
          />
        )}
      </div>
    </DockFrame>
  );
}
