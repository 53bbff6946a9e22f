// The book's material after a breakdown: five cards by kind, each opening a sheet where the items are
// edited in place and copied as text.
import { useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { ESCAPE_DIALOG, useEscapeLayer } from "../../ui/keys";
import type { BookAssets } from "../assets/types";
import { materialCount, materialLines, withMaterialEdit, type MaterialEdits } from "./materials";
import { ASSET_KINDS, STUDIO_MSG, type AssetKind } from "./messages";

interface Props {
  assets: BookAssets;
  busy: boolean;
  edits: MaterialEdits;
  onEdits(next: MaterialEdits): void;
  onRebuild(): void;
  onNote(note: string): void;
  onError(error: string): void;
}

const labelOf = (kind: AssetKind) => ASSET_KINDS.find((k) => k.kind === kind)!.label;

function Field({ id, value, edits, onEdits, className }: { id: string; value: string; edits: MaterialEdits; onEdits(e: MaterialEdits): void; className?: string }) {
  return (
    <span
      className={className ?? "cs-mf"}
      contentEditable
      suppressContentEditableWarning
      spellCheck={false}
      onBlur={(e) => {
        const text = e.currentTarget.innerText;
        if (text !== (edits[id] ?? value)) onEdits(withMaterialEdit(edits, id, text));
      }}
    >
      {edits[id] ?? value}
    </span>
  );
}

function Items({ assets, kind, edits, onEdits }: { assets: BookAssets; kind: AssetKind; edits: MaterialEdits; onEdits(e: MaterialEdits): void }) {
  const f = (id: string, value: string, className?: string) => <Field key={id} id={id} value={value} edits={edits} onEdits={onEdits} className={className} />;
  const rows: ReactNode[] = [];
  if (kind === "concepts") assets.concepts.forEach((c, i) => rows.push(<li key={i}>{f(`concepts:${i}:term`, c.term, "cs-mf strong")}{f(`concepts:${i}:plain`, c.plain)}</li>));
  if (kind === "methods")
    assets.methods.forEach((m, i) =>
      rows.push(
        <li key={i}>
          {f(`methods:${i}:action`, m.action, "cs-mf strong")}
          <ol>{m.steps.map((s, j) => <li key={j}>{f(`methods:${i}:step:${j}`, s)}</li>)}</ol>
        </li>,
      ),
    );
  if (kind === "quotes")
    assets.quotes.forEach((q, i) =>
      rows.push(
        <li key={i}>
          <span className="cs-mtag">{q.verbatim ? "原句" : "转述"}</span>
          <span className="cs-mlevel" title={q.score.reason || (q.score.scoredBy === "local" ? "本地估算分（模型未给分时的兜底）" : `模型评分 ${q.score.total}/12`)}>
            {q.score.level} {q.score.total}
          </span>
          {f(`quotes:${i}:text`, q.text)}
          {q.chapter && <span className="cs-mchap">{q.chapter}</span>}
        </li>,
      ),
    );
  if (kind === "scenes") assets.scenes.forEach((s, i) => rows.push(<li key={i}>{s.chapter && <span className="cs-mchap">{s.chapter}</span>}{f(`scenes:${i}:text`, s.text)}</li>));
  if (kind === "cases") assets.cases.forEach((c, i) => rows.push(<li key={i}>{f(`cases:${i}:summary`, c.summary)}</li>));
  return <ul className="cs-mitems">{rows}</ul>;
}

function Sheet({ kind, light, onClose, children, onCopy, empty, count }: { kind: AssetKind; light: boolean; onClose(): void; children: ReactNode; onCopy(): void; empty: boolean; count: number }) {
  useEscapeLayer(true, onClose, ESCAPE_DIALOG + 1);
  return createPortal(
    <div className={`cs-sheet-mask${light ? " light" : ""}`} onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div className="cs-sheet" role="dialog" aria-label={labelOf(kind)}>
        <div className="cs-sheet-head">
          <b>
            {labelOf(kind)} {count} 条
          </b>
          <span className="cs-hint">点文字直接改 · 复制的是改后的内容</span>
          <button type="button" className="cs-btn" disabled={empty} onClick={onCopy}>
            复制全部
          </button>
          <button type="button" className="cs-btn" aria-label="关闭" onClick={onClose}>
            关闭
          </button>
        </div>
        <div className="cs-sheet-body">{children}</div>
      </div>
    </div>,
    document.body,
  );
}

export function MaterialPanel({ assets, busy, edits, onEdits, onRebuild, onNote, onError }: Props) {
  const [open, setOpen] = useState<{ kind: AssetKind; light: boolean } | null>(null);
  const copy = async (kind: AssetKind) => {
    const lines = materialLines(assets, kind, edits).filter((l) => l.trim());
    if (!lines.length) return onError(STUDIO_MSG.nothingToCopy);
    try {
      await navigator.clipboard.writeText(lines.join("\n"));
      onNote(STUDIO_MSG.copied(labelOf(kind), lines.length));
    } catch {
      onError(STUDIO_MSG.copyFailed);
    }
  };
  return (
    <section className="cs-assets" data-testid="cs-assets">
      <div className="cs-sec-head">
        <b>拆书素材</b>
        <button type="button" className="cs-btn" disabled={busy} title="重新拆一遍" onClick={onRebuild}>
          重拆
        </button>
      </div>
      <div className="cs-cards">
        {ASSET_KINDS.map(({ kind, label }) => {
          const lines = materialLines(assets, kind, edits).filter((l) => l.trim());
          const empty = lines.length === 0;
          return (
            <button
              type="button"
              key={kind}
              className={`cs-card${empty ? " is-empty" : ""}`}
              title={empty ? `${label}：这一类没抽到内容` : `点开${label}（可编辑、可复制）`}
              onClick={(e) => setOpen({ kind, light: !!e.currentTarget.closest(".ai-dock.light") })}
            >
              <span className="cs-card-head">
                {label} <em>{materialCount(assets, kind)}</em>
              </span>
              <span className="cs-card-lines">{empty ? "没有抽到内容" : lines.slice(0, 4).map((l, i) => <span key={i}>{l}</span>)}</span>
              <span className="cs-card-foot">点开编辑</span>
            </button>
          );
        })}
      </div>
      {open && (
        <Sheet kind={open.kind} light={open.light} count={materialCount(assets, open.kind)} empty={materialCount(assets, open.kind) === 0} onClose={() => setOpen(null)} onCopy={() => void copy(open.kind)}>
          <Items assets={assets} kind={open.kind} edits={edits} onEdits={onEdits} />
        </Sheet>
      )}
    </section>
  );
}
