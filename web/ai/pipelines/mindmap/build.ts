// The AI mind map of a whole book: a small book in one request for Mermaid code; a larger one through
// map and merge: every piece asked for its points in batches, the answers turned into draft nodes,
// similar nodes merged, the result checked and repaired. Partial maps are handed out while it runs.
import type { MindMapDoc } from "../../../notes/mindmap";
import { expandToDepth } from "../../../notes/mindmap";
import { BOOK_DOMAINS, detectBookDomain, type DomainId } from "../../domains";
import { askModel, getAiEngine, NoModelError, reportAiProgress, runAiJob } from "../../engines";
import { bookTitleOf } from "../bookTitle";
import type { BookFullTextWithTitle, PipelineProgress } from "../types";
import { accumulateDraftNodes, mergeSimilarNodes, type DraftIds, type DraftNode, type PieceOutline } from "./draft";
import { MINDMAP_LIMITS, PARTIAL_INTERVAL_MS } from "./limits";
import { MAP_SYSTEM_PROMPT, mapUserPrompt, parseMapAnswer } from "./mapAnswer";
import { draftNodesToDoc, draftNodesToMermaid, extractMermaid, mindmapToMermaid, parseMermaidMindmap } from "./mermaid";
import { splitIntoPieces, type MapPiece } from "./pieces";
import { mindmapSystemPrompt } from "./prompt";
import { sleep, withRateLimitRetry } from "./retry";
import { autoRepair, docStats, validateMindMap } from "./validate";

export interface MindMapRunResult {
  map: MindMapDoc;
  /** The map as Mermaid mindmap code. */
  mermaid: string;
  /** The final check did not pass. */
  degraded: boolean;
  issues: string[];
  warnings: string[];
  nodes: number;
  chunks: number;
  /** 0 on the single-request path. */
  batches: number;
}

export const MINDMAP_MESSAGES = {
  job: "AI 正在通读全书生成脑图…",
  noText: "这本书没有可用的正文（可能是纯图片 PDF）",
  slicing: "正在按目录切片…",
  fastPath: "正在生成脑图（小书快速路径）…",
  fastPathFailed: "模型没有返回可用的脑图结构（快速路径）",
  read: (done: number, total: number) => `AI 脑图：已通读 ${done}/${total} 段`,
  merging: "AI 脑图：正在合并同类节点…",
  allFailed: (pieces: number, first?: string) => `云端没有返回任何可用内容（${pieces} 段全部失败${first ? `，首因：${first}` : ""}）`,
} as const;

/** Maps are shown folded below this depth (the root is 1). */
const SHOWN_DEPTH = 3;

/** Asks the ready engine for one piece's points. */
export async function mapPiece(piece: MapPiece): Promise<PieceOutline> {
  const engine = getAiEngine();
  if (!engine) throw new NoModelError();
  const user = mapUserPrompt(piece);
  let answer: string;
  if (engine.askStream) answer = await engine.askStream(MAP_SYSTEM_PROMPT, user, () => {});
  else if (engine.ask) answer = await engine.ask(MAP_SYSTEM_PROMPT, user);
  else throw new NoModelError();
  return { chunkId: piece.id, chapterIndex: piece.chapterIndex, ...parseMapAnswer(answer) };
}

async function fastPath(title: string, pieces: MapPiece[], domain: DomainId): Promise<MindMapRunResult> {
  reportAiProgress(MINDMAP_MESSAGES.fastPath, 0, 1);
  const user = `书名：《${title}》\n\n${pieces.map((p) => p.text).join("\n\n---\n\n")}`;
  const code = extractMermaid(await askModel(mindmapSystemPrompt(domain), user));
  const parsed = code ? parseMermaidMindmap(code, title) : null;
  if (!parsed) throw new Error(MINDMAP_MESSAGES.fastPathFailed);
  const report = validateMindMap(docStats(parsed), BOOK_DOMAINS[domain].mindmapRoots);
  const map = expandToDepth(parsed, SHOWN_DEPTH);
  const { issues, warnings, nodes } = report;
  return { map, mermaid: mindmapToMermaid(map), degraded: !report.passed, issues, warnings, nodes, chunks: pieces.length, batches: 0 };
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function buildAiMindMap(
  full: BookFullTextWithTitle,
  onProgress?: PipelineProgress | null,
  domain: DomainId = detectBookDomain(full),
  onPartial?: (map: MindMapDoc) => void,
): Promise<MindMapRunResult> {
  return runAiJob(onProgress, MINDMAP_MESSAGES.job, async () => {
    const title = bookTitleOf(full);
    const pieces = splitIntoPieces(full);
    if (!pieces.length) throw new Error(MINDMAP_MESSAGES.noText);
    const total = pieces.length;
    reportAiProgress(MINDMAP_MESSAGES.slicing, 0, total);
    if (total <= MINDMAP_LIMITS.FAST_PATH_CHUNK_THRESHOLD) return fastPath(title, pieces, domain);

    const ids: DraftIds = { next: 1 };
    let nodes: DraftNode[] = [];
    let done = 0;
    let succeeded = 0;
    let firstError: string | undefined;
    let lastPartial = -Infinity;
    let ended = false;
    const handPartial = (always: boolean) => {
      if (!onPartial) return;
      const now = Date.now();
      if (!always && now - lastPartial < PARTIAL_INTERVAL_MS) return;
      lastPartial = now;
      onPartial(expandToDepth(draftNodesToDoc(title, nodes), SHOWN_DEPTH));
    };
    const { BATCH_SIZE, BATCH_COOLDOWN_MS } = MINDMAP_LIMITS;
    for (let start = 0; start < total; start += BATCH_SIZE) {
      if (start > 0) await sleep(BATCH_COOLDOWN_MS);
      await Promise.all(
        pieces.slice(start, start + BATCH_SIZE).map(async (piece) => {
          let outline: PieceOutline;
          try {
            outline = await withRateLimitRetry(() => mapPiece(piece));
            succeeded++;
          } catch (e) {
            // no model is no piece's fault: the whole run ends with it, and the pieces still out report nothing
            if (e instanceof NoModelError) {
              ended = true;
              throw e;
            }
            firstError ??= errorText(e);
            outline = { chunkId: piece.id, chapterIndex: piece.chapterIndex, coreArguments: [], keyConcepts: [], importantCases: [], error: errorText(e) };
          }
          done++;
          if (ended) return;
          reportAiProgress(MINDMAP_MESSAGES.read(done, total), done, total);
          nodes = accumulateDraftNodes(nodes, [outline], ids);
          handPartial(done === total);
        }),
      );
      reportAiProgress(MINDMAP_MESSAGES.read(done, total), done, total);
      handPartial(true);
    }
    if (succeeded === 0) throw new Error(MINDMAP_MESSAGES.allFailed(total, firstError));

    reportAiProgress(MINDMAP_MESSAGES.merging, total, total);
    const repaired = autoRepair(mergeSimilarNodes(nodes), BOOK_DOMAINS[domain].mindmapRoots);
    const { report } = repaired;
    return {
      map: expandToDepth(draftNodesToDoc(title, repaired.nodes), SHOWN_DEPTH),
      mermaid: draftNodesToMermaid(repaired.nodes, title),
      degraded: !report.passed,
      issues: report.issues,
      warnings: report.warnings,
      nodes: report.nodes,
      chunks: total,
      batches: Math.ceil(total / BATCH_SIZE),
    };
  });
}
