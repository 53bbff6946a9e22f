// What the analysis view shows without a run going: the finished report, or a brief of the book's
// materials (or an empty start) that offers the deep reading.
import { useMemo } from "react";
import type { BookAssets } from "../../../creator";
import { MarkdownText, parseMermaidFlowchart, renderFlowchartSvg, stripLeadingTitle } from "../../../notes/structured";
import type { AnalysisExpert } from "../../domains";
import type { ExpertAnalysis } from "../../pipelines";
import { ANALYSIS_TEXTS as T, CHART_NODE_MAX_W } from "./texts";

export function AnalysisReport({ analysis, onRegenerate, canRun }: { analysis: ExpertAnalysis; onRegenerate: () => void; canRun: boolean }) {
  return (
    <div className="an-report">
      <p className="an-meta">{T.confidence(analysis.bookType, analysis.confidence)}</p>
      {analysis.coreThesis && (
        <section className="an-sec">
          <h4>{T.thesis}</h4>
          <blockquote className="an-thesis">{analysis.coreThesis}</blockquote>
        </section>
      )}
      {analysis.sections.map((s, i) => (
        <section className="an-sec" key={`${i}-${s.title}`}>
          <h4>
            {i + 1}. {s.title}
          </h4>
          {s.content && <MarkdownText text={stripLeadingTitle(s.content, s.title)} />}
          {s.items?.length ? <MarkdownText text={s.items.map((item) => "- " + item).join("\n")} /> : null}
        </section>
      ))}
      {analysis.mermaidCode && <FlowChart code={analysis.mermaidCode} />}
      <div className="an-actions">
        <button type="button" className="btn" disabled={!canRun} onClick={onRegenerate}>
          {T.regenerate}
        </button>
      </div>
    </div>
  );
}

function FlowChart({ code }: { code: string }) {
  const chart = useMemo(() => {
    const graph = parseMermaidFlowchart(code);
    return graph && graph.nodes.length ? renderFlowchartSvg(graph, { maxNodeW: CHART_NODE_MAX_W }) : null;
  }, [code]);
  return (
    <section className="an-sec">
      <h4>{T.chart}</h4>
      {chart ? (
        <img className="an-chart" alt={T.chart} width={chart.width} height={chart.height} src={"data:image/svg+xml;charset=utf-8," + encodeURIComponent(chart.svg)} />
      ) : (
        <pre className="an-mermaid">{code}</pre>
      )}
    </section>
  );
}

interface BriefProps {
  expert: AnalysisExpert;
  assets: BookAssets | null;
  ready: boolean;
  onStart: () => void;
  onCreator: () => void;
}

export function AnalysisBrief({ expert, assets, ready, onStart, onCreator }: BriefProps) {
  if (!assets) {
    return (
      <div className="an-empty">
        <p>{T.modules(expert.sections.length)}</p>
        <button type="button" className="btn primary" disabled={!ready} onClick={onStart}>
          {T.start}
        </button>
        <p className="an-hint">
          {T.creatorHint}
          <button type="button" className="an-link" onClick={onCreator}>
            {T.toCreator}
          </button>
        </p>
      </div>
    );
  }
  return (
    <div className="an-brief">
      <span className="an-tag">{T.assetsTag}</span>
      <p className="an-counts">{T.counts(assets.counts)}</p>
      {assets.coordinate.thesis && <blockquote className="an-thesis">{assets.coordinate.thesis}</blockquote>}
      <p className="an-hint">{T.assetsHint(expert.persona)}</p>
      <div className="an-actions">
        <button type="button" className="btn primary" disabled={!ready} onClick={onStart}>
          {T.deepRead(expert.name)}
        </button>
        <button type="button" className="an-link" onClick={onCreator}>
          {T.viewAssets}
        </button>
      </div>
      {!ready && <p className="an-hint">{T.signInDeep}</p>}
    </div>
  );
}
