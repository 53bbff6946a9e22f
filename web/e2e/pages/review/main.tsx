// Test-only page (never part of the production build): the review-card panel as wide as the study dock,
// over cards kept in memory, and the book-text chunking through its worker and on the main thread.
import { createRoot } from "react-dom/client";
import { ReviewPanel, type CardRepo } from "../../../ai/panels/cards/ReviewPanel";
import { chunkBookText } from "../../../ai/text/chunkBookText";
import { CHUNK_LIMITS, chunkChapters } from "../../../ai/text/chunking";
import type { BookFullText } from "../../../formats/types";
import type { ReviewCard } from "../../../store/records";
import "../../../styles/index.css";

const now = Date.now();
const base = { bookId: "b1", tags: ["原则"], createdAt: now, updatedAt: now, dueAt: now, intervalDays: 0, ease: 2.5, reps: 0, lapses: 0 };
let cards: ReviewCard[] = [
  { ...base, id: "c1", kind: "qa", origin: "ai", front: "什么是「极度透明」？", back: "把想法、错误和分歧都摆到桌面上，让最好的想法胜出。", blockIdx: 3 },
  { ...base, id: "c2", kind: "cloze", origin: "ai", front: "痛苦 + ______ = 进步", back: "反思", source: "痛苦加反思等于进步。" },
  { ...base, id: "c3", kind: "qa", origin: "manual", front: "遇到分歧时先做什么？", back: "先确认彼此理解的是同一件事，再讨论谁对。", reps: 3, lapses: 1, dueAt: now + 86_400_000 * 3 },
  { ...base, id: "c4", kind: "qa", origin: "ai", front: "「可信度加权」怎么用？", back: "按各人在该问题上的记录给意见加权，而不是一人一票。", suspended: true },
];

const repo: CardRepo = {
  listCards: (bookId) => cards.filter((c) => bookId === undefined || c.bookId === bookId),
  upsertCard: (c) => ((cards = [...cards.filter((x) => x.id !== c.id), c]), c),
  upsertCards: (list) => list.forEach((c) => (cards = [...cards.filter((x) => x.id !== c.id), c])),
  removeCard: (id) => (cards = cards.filter((c) => c.id !== id)),
  removeCardsByBook: (bookId) => (cards = cards.filter((c) => c.bookId !== bookId)),
};

const full = { text: "第一章 原则\n正文", truncated: false, chapters: [], titleForDisplay: "原则" };

declare global {
  interface Window {
    qmChunks(full: BookFullText): Promise<{ worker: unknown; main: unknown }>;
  }
}
window.qmChunks = async (book) => ({ worker: await chunkBookText(book), main: chunkChapters(book, CHUNK_LIMITS.maxChars, CHUNK_LIMITS.maxChunks) });

createRoot(document.getElementById("root")!).render(<ReviewPanel bookId="b1" title="原则" full={full} embed cardRepo={repo} onJump={() => {}} />);
