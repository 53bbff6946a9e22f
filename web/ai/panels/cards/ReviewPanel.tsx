// The review-card panel of the study dock: the book's cards, generating them (from the book's analysis or
// by the model), review runs by spaced repetition, statistics, and card files out and in.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { BookFullText } from "../../../formats/types";
import { repo as storeRepo, type Repo, type ReviewCard } from "../../../store";
import { FilePicker } from "../../../ui/FilePicker";
import { getBookAssets, useAnalysisVersion } from "../../cache";
import { BookTypePicker, useBookDomain } from "../../domains";
import { aiReadiness, NoModelError, useAuthVersion } from "../../engines";
import { StudyViewFrame } from "../../frames";
import { generateReviewCards, type CardDraft } from "../../pipelines";
import { CardGrid } from "./CardGrid";
import { CardStats } from "./CardStats";
import { ExportMenu } from "./ExportMenu";
import { exportCards, importCards, NOT_CARDS_JSON } from "./exports";
import { cardSeedsFromAssets, cardsFromSeeds, manualCardId, MODEL_CARD_COUNT, newCard, mergeCards } from "./make";
import { emptyRun, gradeHead, replaceInRun, startRun, withoutCard, type ReviewRun } from "./reviewRun";
import { dueQueue, reviewStats, REVIEW_RUN_SIZE } from "./schedule";
import { ReviewRunView } from "./ReviewRunView";
import "./cards.css";

export type CardRepo = Pick<Repo, "listCards" | "upsertCard" | "upsertCards" | "removeCard" | "removeCardsByBook">;

export interface ReviewPanelProps {
  bookId: string;
  title: string;
  full: (BookFullText & { titleForDisplay?: string }) | null;
  onJump?: (blockIdx: number) => void;
  onClose?: () => void;
  embed?: boolean;
  /** The dock's progress reporter. */
  report?: (text: string, pct: number) => void;
  /** The card store (the page's repository unless a test gives another). */
  cardRepo?: CardRepo;
}

type Tab = "all" | "review" | "stats";

const MESSAGE_MS = 3600;
const PREVIEW_FRONT = 18;
const NO_MODEL_REASON = "登录 Quillmar 账号即可云端生成卡片";

const cut = (s: string) => (s.length > PREVIEW_FRONT ? s.slice(0, PREVIEW_FRONT) : s);

export function previewText(drafts: readonly CardDraft[]): string {
  if (!drafts.length) return "";
  return "已产出 " + drafts.length + " 张卡片：" + cut(drafts[0].front) + (drafts.length > 1 ? "、" + cut(drafts[1].front) + "…" : "");
}

export function ReviewPanel({ bookId, title, full, onJump, onClose, embed, report, cardRepo }: ReviewPanelProps) {
  const cardStore = cardRepo ?? storeRepo;
  const [cards, setCards] = useState<ReviewCard[]>(() => cardStore.listCards(bookId));
  const [tab, setTab] = useState<Tab>("all");
  const [run, setRunState] = useState(emptyRun);
  // the run as last set: two grade clicks before a render grade two cards, not the same one twice
  const runNow = useRef(run);
  const setRun = useCallback((next: ReviewRun | ((r: ReviewRun) => ReviewRun)) => {
    runNow.current = typeof next === "function" ? next(runNow.current) : next;
    setRunState(runNow.current);
  }, []);
  const [editing, setEditing] = useState<string | null>(null);
  const [generating, setGenerating] = useState<string | null>(null);
  const [preview, setPreview] = useState("");
  const [busy, setBusy] = useState("");
  const [message, setMessage] = useState("");
  const picker = useRef<HTMLInputElement>(null);
  const domain = useBookDomain(bookId, full);
  useAuthVersion();
  useAnalysisVersion(bookId);
  const readiness = aiReadiness();
  const tell = useCallback((text: string, pct: number) => report?.(text, pct), [report]);

  useEffect(() => {
    setCards(cardStore.listCards(bookId));
    setRun(emptyRun());
  }, [bookId, cardStore]);

  useEffect(() => {
    if (!message) return;
    const t = setTimeout(() => setMessage(""), MESSAGE_MS);
    return () => clearTimeout(t);
  }, [message]);

  const reload = () => setCards(cardStore.listCards(bookId));
  const replaceBookCards = (list: ReviewCard[]) => {
    cardStore.removeCardsByBook(bookId);
    cardStore.upsertCards(list);
    reload();
  };
  const stats = useMemo(() => reviewStats(cards, Date.now()), [cards]);

  async function generate() {
    const now = Date.now();
    const assets = getBookAssets(bookId);
    if (assets) {
      const seeds = cardSeedsFromAssets(assets, title);
      if (!seeds.length) return setMessage("这本书的拆书素材暂无可做成卡片的内容");
      const made = cardsFromSeeds(seeds, bookId, title, "rc_", cards, now);
      const r = mergeCards(cards, made);
      replaceBookCards(r.cards);
      setMessage("从拆书素材做了 " + made.length + " 张卡片，新增 " + r.added + " 张");
      tell("卡片已生成", 100);
      setTab("all");
      return;
    }
    if (!full) return;
    setGenerating("AI 正在通读全书…");
    setPreview("");
    tell("AI 正在生成卡片…", 0);
    try {
      const drafts = await generateReviewCards(
        full,
        (label) => {
          setGenerating(label);
          tell(label, 50);
        },
        MODEL_CARD_COUNT,
        domain.cat,
        (partial) => setPreview(previewText(partial)),
      );
      if (!drafts.length) {
        setMessage("AI 没有返回可用卡片（可能模型未配置或网络异常）");
        return;
      }
      const current = cardStore.listCards(bookId);
      const made = cardsFromSeeds(drafts, bookId, title, "rc_ai_", current, Date.now());
      const r = mergeCards(current, made);
      replaceBookCards(r.cards);
      setMessage("AI 通读生成 " + made.length + " 张卡片，新增 " + r.added + " 张（已自动合并去重）");
      tell("卡片已生成", 100);
      setTab("all");
    } catch (e) {
      const reason = e instanceof NoModelError ? NO_MODEL_REASON : e instanceof Error ? e.message : String(e);
      setMessage("AI 生成失败：" + reason);
      tell("生成失败：" + reason, 100);
    } finally {
      setGenerating(null);
      setPreview("");
    }
  }

  function startReview() {
    const queue = dueQueue(cards, Date.now(), REVIEW_RUN_SIZE);
    if (!queue.length) return setMessage("当前没有到期卡片。可以先「✦ 生成卡片」，或稍后再来。");
    setRun(startRun(queue));
    setTab("review");
  }

  function grade(g: number) {
    const next = gradeHead(runNow.current, g);
    if (!next) return;
    cardStore.upsertCard(next.card);
    reload();
    setRun(next.run);
    if (!next.run.queue.length) setMessage("本轮复习完成：" + next.run.answered + " 次作答，正确 " + next.run.correct + " 次");
  }

  function save(id: string, front: string, back: string) {
    const f = front.trim();
    const b = back.trim();
    if (!f || !b) return setMessage("正面与背面都不能为空");
    const card = cards.find((c) => c.id === id);
    if (!card) return;
    const changed: ReviewCard = { ...card, front: f, back: b, origin: "manual", updatedAt: Date.now() };
    cardStore.upsertCard(changed);
    setRun((r) => replaceInRun(r, changed));
    setEditing(null);
    reload();
    setMessage("已保存（修改过的卡片会标记为手动，重新生成时不会被覆盖）");
  }

  function addManual() {
    const now = Date.now();
    const card = newCard({ id: manualCardId(now), bookId, bookTitle: title, front: "新卡片：问题", back: "答案", origin: "manual", now });
    cardStore.upsertCard(card);
    reload();
    setTab("all");
    setEditing(card.id);
  }

  function toggleSuspend(card: ReviewCard) {
    const changed = { ...card, suspended: !card.suspended, updatedAt: Date.now() };
    cardStore.upsertCard(changed);
    reload();
  }

  function remove(card: ReviewCard) {
    cardStore.removeCard(card.id);
    setRun((r) => withoutCard(r, card.id));
    reload();
  }

  async function chooseExport(kind: Parameters<typeof exportCards>[0] | "import") {
    if (kind === "import") return picker.current?.click();
    setBusy(kind === "image" ? "正在生成分享长图…" : "正在导出…");
    try {
      const text = await exportCards(kind, cards, title);
      if (text) setMessage(text);
    } finally {
      setBusy("");
    }
  }

  async function importFile(file: File) {
    let r: ReturnType<typeof importCards> = null;
    try {
      r = importCards(cardStore.listCards(bookId), await file.text(), bookId);
    } catch {
      r = null;
    }
    if (!r) return setMessage(NOT_CARDS_JSON);
    replaceBookCards(r.cards);
    setMessage("已导入 " + r.count + " 张（新增 " + r.added + " 张）");
  }

  const tabs: { key: Tab; label: string }[] = [
    { key: "all", label: "全部 " + cards.length },
    { key: "review", label: "待复习 " + stats.due },
    { key: "stats", label: "统计" },
  ];

  const head = (
    <div className="rc-head">
      <div className="rc-row">
        <div className="seg rc-tabs" role="tablist">
          {tabs.map((t) => (
            <button key={t.key} type="button" role="tab" aria-selected={tab === t.key} className={tab === t.key ? "seg-btn on" : "seg-btn"} onClick={() => setTab(t.key)}>
              {t.label}
            </button>
          ))}
        </div>
        <div className="rc-head-actions">
          <button type="button" className="btn" onClick={startReview}>
            开始复习
          </button>
          <ExportMenu onChoose={(k) => void chooseExport(k)} />
          <FilePicker ref={picker} accept=".json" onFile={(f) => void importFile(f)} />
        </div>
      </div>
      <div className="rc-row">
        {readiness.ready ? (
          <button type="button" className="btn primary" title="用大模型从原文生成卡片" disabled={generating !== null} onClick={() => void generate()}>
            {generating !== null ? generating || "生成中…" : "生成卡片"}
          </button>
        ) : (
          <span className="rc-no-ai">{"AI 不可用：" + readiness.reason}</span>
        )}
        <BookTypePicker tag={domain.tag} auto={domain.auto} onChange={domain.setTag} compact />
      </div>
    </div>
  );

  return (
    <StudyViewFrame
      embed={embed}
      title="复习卡片"
      onClose={onClose}
      banner={preview ? <div className="rc-banner">{preview}</div> : undefined}
      toast={message || undefined}
      busy={busy || undefined}
    >
      <div className="rc-panel">
        {head}
        {embed && (message || busy) && <div className="rc-msg" role="status">{busy || message}</div>}
        {tab === "all" && (
          <CardGrid cards={cards} editing={editing} onEdit={setEditing} onSave={save} onAdd={addManual} onToggleSuspend={toggleSuspend} onDelete={remove} onJump={onJump} />
        )}
        {tab === "review" && <ReviewRunView run={run} onShow={() => setRun((r) => ({ ...r, shown: true }))} onGrade={grade} onJump={onJump} />}
        {tab === "stats" && <CardStats stats={stats} />}
      </div>
    </StudyViewFrame>
  );
}
