// The live chapter list of a running breakdown: progress bar, estimate, and each chapter as it is written.
import { LIVE_MARK, LiveTail, type LiveChapter } from "../live";
import { liveProgress } from "./live";
import { STUDIO_MSG } from "./messages";

export function LivePanel({ live, elapsed }: { live: LiveChapter[]; elapsed: number }) {
  const p = liveProgress(live, elapsed);
  return (
    <div className="cs-live" data-testid="cs-live">
      <div className="cs-live-head">
        <b>{p.head}</b>
        {p.eta && <span>{p.eta}</span>}
      </div>
      <div className="cs-bar">
        <i style={{ width: `${p.percent}%` }} />
      </div>
      <div className="cs-live-sub">{p.sub}</div>
      <ol className="cs-live-list">
        {live.map((c) => (
          <li key={c.idx} className={`is-${c.status}`}>
            <div className="cs-live-row">
              <span className="cs-live-mark">{LIVE_MARK[c.status]}</span>
              <span className="cs-live-title">{c.title}</span>
              <span className="cs-live-state">{c.status === "running" ? STUDIO_MSG.liveRunning : c.status === "done" ? STUDIO_MSG.liveChars(c.text.length) : ""}</span>
            </div>
            {c.status === "running" && c.text && <LiveTail className="cs-live-text" text={c.text} />}
          </li>
        ))}
      </ol>
    </div>
  );
}
