// The deep analysis on the user's own model: evidence lists from six evenly sampled chunks, then one
// streamed synthesis in the expert's frame.
import { askJson, askModelStream, extractJson, reportAiProgress, runAiJob } from "../../engines";
import type { ExpertId } from "../../domains";
import { styleProfilePrompt } from "../../style";
import { chunkBookText, type TextChunk } from "../../text";
import { bookTitleOf, excerptPrompt } from "../bookTitle";
import { isDict, textList } from "../fields";
import { runPool, sampleEvenly } from "../pool";
import type { BookFullTextWithTitle, PipelineProgress } from "../types";
import { parseAnalysisMarkdown } from "./parse";
import { evidencePrompt, expertPrompt } from "./prompt";
import { DEEP_LIMITS, DEEP_MSG, type ExpertAnalysis } from "./types";

/** The evidence entries of one chunk: its points, then its quotes; an empty list gives no entry. */
export function evidenceEntries(chunkTitle: string, answer: unknown): string[] {
  const value = isDict(answer) ? answer : {};
  const points = textList(value.points).slice(0, 6);
  const quotes = textList(value.quotes).slice(0, 3);
  const list = (xs: string[]) => xs.map((x) => "- " + x).join("\n");
  const out: string[] = [];
  if (points.length) out.push(`【${chunkTitle}】\n${list(points)}`);
  if (quotes.length) out.push(`【${chunkTitle}】 原文\n${list(quotes)}`);
  return out;
}

/** The synthesis system prompt, with the active writing style when there is one. */
export function synthesisSystem(expertId: ExpertId, title: string): string {
  const style = styleProfilePrompt();
  const base = expertPrompt(expertId, title);
  return style ? `${base}\n\n【博主风格（仅影响表达，不得改变事实与结构）】\n${style}` : base;
}

export function localDeepAnalysis(full: BookFullTextWithTitle, expertId: ExpertId, onProgress?: PipelineProgress | null, onDelta?: (piece: string) => void): Promise<ExpertAnalysis> {
  return runAiJob(onProgress, DEEP_MSG.localJob, async () => {
    const title = bookTitleOf(full);
    const sampled: TextChunk[] = sampleEvenly(await chunkBookText(full), DEEP_LIMITS.sampledChunks);
    const count = sampled.length;
    const entries: string[][] = sampled.map(() => []);
    const system = evidencePrompt(title);
    let done = 0;
    await runPool(sampled, DEEP_LIMITS.workers, async (chunk, i) => {
      try {
        const answer = await askJson(system, excerptPrompt(title, chunk.text.slice(0, DEEP_LIMITS.chunkChars)), DEEP_MSG.evidenceLabel);
        entries[i] = evidenceEntries(chunk.title, extractJson(answer));
      } catch (e) {
        console.warn(DEEP_MSG.evidenceSkipped, e);
      }
      done++;
      reportAiProgress(DEEP_MSG.evidenceRead(done, count), done, count);
    });
    reportAiProgress(DEEP_MSG.synthesis, count, count);
    const evidence = entries.flat().join("\n\n").slice(0, DEEP_LIMITS.evidenceChars);
    const user = `《${title}》全文证据清单（按原文顺序，共采样 ${count} 段，覆盖全书）：\n\n${evidence}\n\n请据此输出 Markdown 分析稿。`;
    const answer = await askModelStream(synthesisSystem(expertId, title), user, (piece) => onDelta?.(piece));
    const analysis = parseAnalysisMarkdown(expertId, answer);
    if (!analysis.sections.length) throw new Error(DEEP_MSG.unparsable);
    return analysis;
  });
}
