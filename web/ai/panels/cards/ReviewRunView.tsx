// The "待复习" tab: the card at the head of the run, front first, then its answer and the grade buttons.
import { GRADES, type ReviewRun } from "./reviewRun";

export interface ReviewRunViewProps {
  run: ReviewRun;
  onShow: () => void;
  onGrade: (grade: number) => void;
  onJump?: (blockIdx: number) => void;
}

export function ReviewRunView({ run, onShow, onGrade, onJump }: ReviewRunViewProps) {
  const card = run.queue[0];
  if (!card) {
    return (
      <p className="st-empty rc-idle">
        复习队列是空的。点「开始复习」拉取到期卡片（新卡会优先出现）。
        {run.answered > 0 && " 本轮已作答 " + run.answered + " 次，正确 " + run.correct + " 次。"}
      </p>
    );
  }
  return (
    <div className="rc-review">
      <div className="rc-progress">{"剩余 " + run.queue.length + " 张 · 本轮已答 " + run.answered + " 次"}</div>
      <button type="button" className="rc-card rc-big" onClick={onShow}>
        <span className="rc-kind">{card.kind === "cloze" ? "填空卡" : "问答卡"}</span>
        <span className="rc-front">{card.front}</span>
        {run.shown ? (
          <>
            <span className="rc-back">{card.back}</span>
            {card.source && card.source !== card.back && <span className="rc-source">{"原文：" + card.source}</span>}
          </>
        ) : (
          <span className="rc-hint">点击卡片查看答案</span>
        )}
      </button>
      <div className="rc-grades">
        {run.shown ? (
          GRADES.map((g) => (
            <button key={g.grade} type="button" className={"btn rc-grade g" + g.grade} onClick={() => onGrade(g.grade)}>
              {g.label}
            </button>
          ))
        ) : (
          <button type="button" className="btn ghost" onClick={() => onGrade(0)}>
            想不起来（10 分钟后重来）
          </button>
        )}
      </div>
      {card.blockIdx !== undefined && onJump && (
        <button type="button" className="btn ghost rc-jump" onClick={() => onJump(card.blockIdx!)}>
          回原文核对 →
        </button>
      )}
    </div>
  );
}
