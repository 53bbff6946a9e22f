// The page's side of the text-chunking worker: one worker for the page's life, created on first use,
// requests matched to replies by id, and given up for good after the worker's first error of its own.
import type { BookFullText } from "../../formats/types";
import type { TextChunk } from "./chunking";
import type { ChunkReply } from "./messages";

export type WorkerFactory = () => Worker;

interface Pending {
  resolve: (chunks: TextChunk[]) => void;
  reject: (err: Error) => void;
}

const UNAVAILABLE = "worker unavailable";

export class ChunkWorkerClient {
  private worker: Worker | null = null;
  private unavailable = false;
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();

  constructor(private readonly create: WorkerFactory) {}

  /** Whether the worker has failed for good. */
  get failed(): boolean {
    return this.unavailable;
  }

  chunks(full: BookFullText): Promise<TextChunk[]> {
    const worker = this.ensure();
    if (!worker) return Promise.reject(new Error(UNAVAILABLE));
    const id = this.nextId++;
    return new Promise<TextChunk[]>((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      try {
        worker.postMessage({ id, kind: "chunks", full });
      } catch (err) {
        this.pending.delete(id);
        reject(err instanceof Error ? err : new Error(String(err)));
      }
    });
  }

  private ensure(): Worker | null {
    if (this.unavailable) return null;
    if (this.worker) return this.worker;
    try {
      const worker = this.create();
      worker.onmessage = (e: MessageEvent<ChunkReply>) => this.settle(e.data);
      worker.onerror = () => this.fail();
      this.worker = worker;
      return worker;
    } catch {
      this.unavailable = true;
      return null;
    }
  }

  private settle(reply: ChunkReply): void {
    const p = this.pending.get(reply?.id);
    if (!p) return;
    this.pending.delete(reply.id);
    if (reply.ok) p.resolve(reply.result);
    else p.reject(new Error(reply.error || "worker failed"));
  }

  private fail(): void {
    this.unavailable = true;
    this.worker?.terminate();
    this.worker = null;
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const p of waiting) p.reject(new Error(UNAVAILABLE));
  }
}
