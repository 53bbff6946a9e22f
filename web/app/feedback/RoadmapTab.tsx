// The dialog's vote on proposed features.
import { useState, type ReactNode } from "react";
import { listProposals, sortProposals, voteProposal } from "./proposals";

export function RoadmapTab({ message }: { message: ReactNode }) {
  const [list, setList] = useState(() => sortProposals(listProposals()));
  return (
    <div className="fb-tab" data-testid="fb-tab-roadmap">
      <p className="fb-note">下面是呼声最高的功能需求。点「投票」支持它，可再次点击取消。</p>
      <ul className="fb-proposals">
        {list.map((p) => (
          <li key={p.id} className="fb-proposal" data-testid="fb-proposal">
            <div className="fb-votes">
              <strong>{p.votes}</strong>
              <span>票</span>
            </div>
            <div className="fb-proposal-text">
              <strong>{p.title}</strong>
              <p>{p.detail}</p>
            </div>
            <button type="button" className={p.votedByMe ? "btn primary" : "btn"} onClick={() => setList(sortProposals(voteProposal(p.id)))}>
              {p.votedByMe ? "已投" : "投票"}
            </button>
          </li>
        ))}
      </ul>
      {message}
    </div>
  );
}
