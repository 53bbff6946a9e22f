// Review cards: six evenly sampled chunks read three at a time, each giving at most four question-and-
// answer cards; the cards are de-duplicated by their questions.
import { detectBookDomain, type DomainId } from "../domains";
import { askJson, extractJson, reportAiProgress, runAiJob } from "../engines";
import { chunkBookText } from "../text";
import { bookTitleOf, excerptPrompt } from "./bookTitle";
import { dedupeBy, isDict } from "./fields";
import { POOL_WORKERS, SAMPLED_CHUNKS } from "./framework";
import { runPool, sampleEvenly } from "./pool";
import { cardsChunkSystem, JSON_LABELS, KNOWLEDGE_MESSAGES as M } from "./prompts";
import type { BookFullTextWithTitle, CardDraft, PipelineProgress } from "./types";

function readCards(answer: string): CardDraft[] {
  const value = extractJson(answer);
  if (!Array.isArray(value)) return [];
  const cards: CardDraft[] = [];
  for (const item of value) {
    if (!isDict(item) || typeof item.front !== "string" || typeof item.back !== "string") continue;
    const front = item.front.trim();
    const back = item.back.trim();
    if (front && back) cards.push({ front, back });
  }
  return cards;
}

const dedupeCards = (cards: readonly CardDraft[]) => dedupeBy(cards, (c) => c.front);

export function generateReviewCards(
  full: BookFullTextWithTitle,
  onProgress?: PipelineProgress | null,
  limit = 20,
  domain: DomainId = detectBookDomain(full),
  onPartial?: (cards: CardDraft[]) => void,
): Promise<CardDraft[]> {
  return runAiJob(onProgress, M.cardsJob, async () => {
    const title = bookTitleOf(full);
    const sampled = sampleEvenly(await chunkBookText(full), SAMPLED_CHUNKS);
    const count = sampled.length;
    const system = cardsChunkSystem(domain);
    const perChunk: CardDraft[][] = sampled.map(() => []);
    let done = 0;
    await runPool(sampled, POOL_WORKERS, async (chunk, i, live) => {
      perChunk[i] = readCards(await askJson(system, excerptPrompt(title, chunk.text), JSON_LABELS.cards));
      done++;
      if (!live()) return;
      reportAiProgress(M.cardsChunk(done, count), done, count);
      const all = dedupeCards(perChunk.flat());
      if (onPartial && all.length) onPartial(all);
    });
    reportAiProgress(M.cardsMerge, count, count);
    return dedupeCards(perChunk.flat()).slice(0, limit);
  });
}
