// The one-page summary: every chunk summed up in turn, then one request that writes the page.
import { askModel, extractJson, reportAiProgress, runAiJob } from "../engines";
import { chunkBookText } from "../text";
import { bookTitleOf, excerptPrompt } from "./bookTitle";
import { isDict, textList } from "./fields";
import { CHUNK_SUMMARY_SYSTEM, KNOWLEDGE_MESSAGES as M, ONE_PAGE_SYSTEM } from "./prompts";
import type { BookFullTextWithTitle, OnePageSummary, PipelineProgress } from "./types";

const FALLBACK_BULLETS = 6;

const textOf = (v: unknown) => (typeof v === "string" ? v.trim() : "");

export function buildOnePageSummary(full: BookFullTextWithTitle, onProgress?: PipelineProgress | null): Promise<OnePageSummary> {
  return runAiJob(onProgress, M.summaryJob, async () => {
    const title = bookTitleOf(full);
    const chunks = await chunkBookText(full);
    const count = chunks.length;
    const summaries: string[] = [];
    for (const [i, chunk] of chunks.entries()) {
      reportAiProgress(M.summaryChunk(i + 1, count), i, count);
      const answer = (await askModel(CHUNK_SUMMARY_SYSTEM, excerptPrompt(title, chunk.text))).trim();
      if (answer) summaries.push(answer);
    }
    reportAiProgress(M.summaryMerge, count, count);
    const user = `《${title}》各段概括：\n${summaries.map((s, i) => `（${i + 1}）${s}`).join("\n")}`;
    const value = extractJson(await askModel(ONE_PAGE_SYSTEM, user));
    if (!isDict(value)) return { question: M.unstructured, solution: "", bullets: summaries.slice(0, FALLBACK_BULLETS) };
    return { question: textOf(value.question) || M.noQuestion, solution: textOf(value.solution), bullets: textList(value.bullets) };
  });
}
