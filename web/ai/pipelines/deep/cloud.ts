// The deep analysis on the cloud service: the book's text uploaded as one breakdown, followed through
// the run's event stream (or, on a phone, as a polled task), and the chapters read as one report.
import { detectEnvironment } from "../../../reader/env/environment";
import { cloudAnalyze, runAnalysisTask, streamAnalysisRun, type AnalysisRequest } from "../../cloud";
import type { ExpertId } from "../../domains";
import { reportAiProgress, runAiJob } from "../../engines";
import { styleProfilePrompt } from "../../style";
import { bookTitleOf } from "../bookTitle";
import type { BookFullTextWithTitle, PipelineProgress } from "../types";
import { firstSectionTitle, parseAnalysisMarkdown } from "./parse";
import { DEEP_LIMITS, DEEP_MSG, type ExpertAnalysis } from "./types";

/** Each chapter as its title and text, blank lines between; the whole text for a book without chapters. */
export function uploadText(full: BookFullTextWithTitle): string {
  const text = full.chapters.length ? full.chapters.map((c) => (c.title ? `${c.title}\n${c.text}` : c.text)).join("\n\n") : full.text;
  return text.slice(0, DEEP_LIMITS.uploadChars);
}

const categoryOf = (expertId: ExpertId) => (expertId === "strategy" ? "business" : expertId === "principle" ? "tech" : "general");

/** The run's events gathered into chapter texts, with progress reports and chapter 0 streamed on. */
async function followRun(runId: string, chapters: number, onDelta: ((piece: string) => void) | undefined, errors: string[]): Promise<string> {
  const texts: string[] = [];
  await streamAnalysisRun(runId, (e) => {
    switch (e.type) {
      case "stage":
        return reportAiProgress(e.note || DEEP_MSG.working, 0, chapters);
      case "partial": {
        const idx = typeof e.chapterIdx === "number" ? e.chapterIdx : 0;
        texts[idx] = (texts[idx] ?? "") + (e.content ?? "");
        if (idx === 0 && e.content) onDelta?.(e.content);
        return;
      }
      case "chapter_done":
        return reportAiProgress(DEEP_MSG.chapterDone(e.chapterIdx + 1), e.chapterIdx + 1, chapters);
      case "progress":
        if (e.total) reportAiProgress(DEEP_MSG.progress(e.current, e.total), e.current, e.total);
        return;
      case "error":
        errors.push(e.message);
        return;
      case "done":
        return reportAiProgress(DEEP_MSG.cloudDone, chapters, chapters);
    }
  });
  // chapters in their order, whenever their pieces came
  return texts.filter((t) => t !== undefined).join("\n\n");
}

export function cloudDeepAnalysis(full: BookFullTextWithTitle, expertId: ExpertId, onProgress?: PipelineProgress | null, onDelta?: (piece: string) => void): Promise<ExpertAnalysis> {
  const text = uploadText(full);
  if (!text.trim()) return Promise.reject(new Error(DEEP_MSG.noText));
  const title = bookTitleOf(full);
  const request: AnalysisRequest = {
    bookId: full.chapters.length ? `${title}:${text.length}` : title,
    title,
    text,
    category: categoryOf(expertId),
    style: styleProfilePrompt(),
  };
  return runAiJob(onProgress, DEEP_MSG.cloudJob, async () => {
    reportAiProgress(DEEP_MSG.connecting, 1, 100);
    const errors: string[] = [];
    let report: string;
    if (detectEnvironment().mobile) {
      const result = await runAnalysisTask(request, reportAiProgress, DEEP_LIMITS.taskIntervalMs);
      report = result.chapters.map((c) => c.content).join("\n\n");
    } else {
      const run = await cloudAnalyze(request);
      reportAiProgress(run.reused ? DEEP_MSG.joined : DEEP_MSG.accepted(run.chapters), 2, 100);
      report = await followRun(run.runId, run.chapters, onDelta, errors);
    }
    if (errors.length) console.warn(DEEP_MSG.chapterErrors, errors);
    if (!report.trim()) throw new Error(errors[0] || DEEP_MSG.cloudEmpty);
    const analysis = parseAnalysisMarkdown(expertId, report);
    if (!analysis.sections.length) analysis.sections.push({ title: firstSectionTitle(expertId), content: report.slice(0, DEEP_LIMITS.cloudFallbackChars) });
    return analysis;
  });
}
