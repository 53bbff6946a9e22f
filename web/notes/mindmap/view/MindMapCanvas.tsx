// The drawing: curved connectors and node boxes of one layout under the view's pan and zoom.
import { memo } from "react";
import { edgeBend } from "../files/svg";
import type { LaidOutNode, MindMapLayout } from "../types";
import type { ViewTransform } from "./useViewTransform";

export interface NodeDrag {
  id: string;
  over: string | null;
  active: boolean;
}

const FONT = 13;

function NodeBox(p: { n: LaidOutNode; hover: boolean; dragging: boolean; target: boolean }) {
  const { n } = p;
  const cls = ["mm-node", `k-${n.kind}`];
  if (p.hover) cls.push("hover");
  if (p.dragging) cls.push("dragging");
  if (p.target) cls.push("drop-target");
  const step = n.h / n.lines.length;
  const left = n.side === "left";
  return (
    <g className={cls.join(" ")} transform={`translate(${n.x},${n.y - n.h / 2})`} data-id={n.id}>
      <rect className="mm-box" width={n.w} height={n.h} rx={7} ry={7} />
      {n.lines.map((line, i) => (
        <text key={i} className="mm-label" x={n.w / 2} y={step * i + step / 2 + FONT * 0.36} fontSize={FONT} textAnchor="middle">
          {line}
        </text>
      ))}
      {n.hasChildren && n.collapsed && (
        <text className="mm-more" x={left ? -6 : n.w + 6} y={n.h / 2 + 4} fontSize={10} textAnchor={left ? "end" : "start"}>
          +{n.childCount}
        </text>
      )}
      {n.hasChildren && !n.collapsed && <circle className="mm-dot" cx={left ? 0 : n.w} cy={n.h / 2} r={3} />}
    </g>
  );
}

export const MindMapCanvas = memo(function MindMapCanvas(p: { layout: MindMapLayout; t: ViewTransform; hover: string | null; drag: NodeDrag | null }) {
  const { layout, t, drag } = p;
  return (
    <svg className={"mm-svg" + (drag?.active ? " dragging" : "")} width="100%" height="100%">
      <g transform={`translate(${t.x},${t.y}) scale(${t.k})`}>
        {layout.edges.map((e) => {
          const c = edgeBend(e.x1, e.x2);
          return <path key={`${e.parentId}>${e.childId}`} className="mm-edge" d={`M${e.x1} ${e.y1} C${e.x1 + c} ${e.y1} ${e.x2 - c} ${e.y2} ${e.x2} ${e.y2}`} />;
        })}
        {layout.nodes.map((n) => (
          <NodeBox
            key={n.id}
            n={n}
            hover={p.hover === n.id}
            dragging={!!drag?.active && drag.id === n.id}
            target={!!drag?.active && drag.over === n.id}
          />
        ))}
      </g>
    </svg>
  );
});
