// The knowledge framework: six evenly sampled chunks read three at a time for concepts and outline points,
// then one request that synthesises the logic line, the core concepts and a three-level skeleton.
import { detectBookDomain, type DomainId } from "../domains";
import { askJson, extractJson, reportAiProgress, runAiJob } from "../engines";
import { chunkBookText } from "../text";
import { bookTitleOf, excerptPrompt } from "./bookTitle";
import { dedupeConcepts, isDict, LOGIC_LINE_KEYS, normaliseConcepts, normaliseOutline, pickField } from "./fields";
import { runPool, sampleEvenly } from "./pool";
import { frameworkChunkSystem, FRAMEWORK_SYNTHESIS_SYSTEM, JSON_LABELS, KNOWLEDGE_MESSAGES as M } from "./prompts";
import type { BookFullTextWithTitle, FrameworkConcept, KnowledgeFramework, OutlineNode, PipelineProgress } from "./types";

export const SAMPLED_CHUNKS = 6;
export const POOL_WORKERS = 3;
const MAX_CONCEPTS = 8;
const MIN_OUTLINE_NODES = 3;

interface ChunkPartial {
  concepts: FrameworkConcept[];
  outline: OutlineNode[];
  logicHint: string;
}

function readChunkAnswer(answer: string): ChunkPartial {
  const value = extractJson(answer);
  if (!isDict(value)) return { concepts: [], outline: [], logicHint: "" };
  return {
    concepts: normaliseConcepts(value.concepts).slice(0, MAX_CONCEPTS),
    outline: normaliseOutline(value.outline).map(({ title, points }) => ({ title, points })),
    logicHint: typeof value.logicHint === "string" ? value.logicHint.trim() : "",
  };
}

export const countOutlineNodes = (nodes: readonly OutlineNode[]): number => nodes.reduce((n, node) => n + 1 + countOutlineNodes(node.children ?? []), 0);

export function buildKnowledgeFramework(
  full: BookFullTextWithTitle,
  onProgress?: PipelineProgress | null,
  domain: DomainId = detectBookDomain(full),
  onPartial?: (framework: KnowledgeFramework) => void,
): Promise<KnowledgeFramework> {
  return runAiJob(onProgress, M.frameworkJob, async () => {
    const title = bookTitleOf(full);
    const sampled = sampleEvenly(await chunkBookText(full), SAMPLED_CHUNKS);
    const count = sampled.length;
    const system = frameworkChunkSystem(domain);
    const partials: (ChunkPartial | undefined)[] = new Array(count);
    let done = 0;
    await runPool(sampled, POOL_WORKERS, async (chunk, i, live) => {
      try {
        partials[i] = readChunkAnswer(await askJson(system, excerptPrompt(title, chunk.text), JSON_LABELS.frameworkChunk));
      } finally {
        done++;
        if (!live()) return;
        reportAiProgress(M.frameworkChunk(done, count), done, count);
        const got = partials.filter((p): p is ChunkPartial => p !== undefined);
        if (onPartial && got.length) {
          onPartial({ logicLine: M.frameworkPartialLine, concepts: dedupeConcepts(got.flatMap((p) => p.concepts)).slice(0, MAX_CONCEPTS), outline: [] });
        }
      }
    });

    reportAiProgress(M.frameworkMerge, count, count);
    const got = partials.filter((p): p is ChunkPartial => p !== undefined);
    const candidates = got.flatMap((p) => p.concepts);
    const points = got.flatMap((p) => p.outline);
    const hints = got.map((p) => p.logicHint).filter(Boolean);
    const user = [`候选概念（去重挑选）：${JSON.stringify(candidates)}`, `各段要点：${JSON.stringify(points)}`];
    if (hints.length) user.push(`逻辑线索提示：${JSON.stringify(hints)}`);
    const value = extractJson(await askJson(FRAMEWORK_SYNTHESIS_SYSTEM, user.join("\n"), JSON_LABELS.framework));
    if (!isDict(value)) throw new Error(M.frameworkNoJson);

    const chosen = dedupeConcepts(normaliseConcepts(value.concepts)).slice(0, MAX_CONCEPTS);
    const concepts = chosen.length ? chosen : dedupeConcepts(candidates).slice(0, MAX_CONCEPTS);
    const outline = normaliseOutline(value.outline);
    if (!concepts.length && countOutlineNodes(outline) < MIN_OUTLINE_NODES) throw new Error(M.frameworkEmpty);
    return { logicLine: pickField(value, LOGIC_LINE_KEYS) || M.noLogicLine, concepts, outline };
  });
}
