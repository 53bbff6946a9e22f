import { BATCH_TEXT, STAGE_TEXT, type ImportStage } from "./messages";

export interface ImportProgress {
  stage: ImportStage;
  /** 0…1, or −1 when there is nothing to measure. */
  ratio: number;
  text: string;
}

export type ProgressListener = (p: ImportProgress) => void;

export function stepProgress(stage: ImportStage, ratio = -1): ImportProgress {
  return { stage, ratio, text: STAGE_TEXT[stage] };
}

export function batchProgress(done: number, total: number): ImportProgress {
  return {
    stage: "reading",
    ratio: total === 0 ? 1 : done / total,
    text: total > 1 ? BATCH_TEXT(done, total) : STAGE_TEXT.reading,
  };
}

/** The page-wide set of import progress listeners; a throwing listener never stops the others. */
export class ProgressBus {
  private readonly listeners = new Set<ProgressListener>();

  subscribe(listener: ProgressListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  emit(p: ImportProgress): void {
    for (const l of [...this.listeners]) {
      try {
        l(p);
      } catch {
        // a listener's fault is its own
      }
    }
  }
}
