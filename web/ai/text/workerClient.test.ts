import { describe, expect, it, vi } from "vitest";
import type { BookFullText } from "../../formats/types";
import { chunkBookText } from "./chunkBookText";
import { CHUNK_LIMITS, chunkChapters } from "./chunking";
import { answerChunkRequest } from "./messages";
import { ChunkWorkerClient } from "./workerClient";

/** A stand-in worker that answers with the worker's own code, after a copy of the message as a worker gets. */
class FakeWorker {
  onmessage: ((e: MessageEvent) => void) | null = null;
  onerror: ((e: Event) => void) | null = null;
  posted: unknown[] = [];
  terminated = false;
  constructor(private readonly answer: (data: unknown) => unknown = answerChunkRequest) {}
  postMessage(data: unknown) {
    const copy = structuredClone(data);
    this.posted.push(copy);
    queueMicrotask(() => {
      const reply = this.answer(copy);
      if (reply) this.onmessage?.({ data: structuredClone(reply) } as MessageEvent);
    });
  }
  terminate() {
    this.terminated = true;
  }
  crash() {
    this.onerror?.(new Event("error"));
  }
}

const full: BookFullText = {
  text: "",
  truncated: false,
  chapters: [
    { title: "版权页", level: 1, blockIdx: 0, text: "版权所有" },
    { title: "第一章", level: 1, blockIdx: 1, text: "一".repeat(5000) + "\n12" },
    { title: "第二章", level: 1, blockIdx: 2, text: "二".repeat(5000) },
  ],
};
const mainThread = () => chunkChapters(full, CHUNK_LIMITS.maxChars, CHUNK_LIMITS.maxChunks);

describe("the chunking worker's client", () => {
  it("the worker's result equals the main thread's; the worker is made once and ids count up from 1", async () => {
    const workers: FakeWorker[] = [];
    const client = new ChunkWorkerClient(() => (workers.push(new FakeWorker()), workers.at(-1) as unknown as Worker));
    expect(await client.chunks(full)).toEqual(mainThread());
    expect(await chunkBookText(full, client)).toEqual(mainThread());
    expect(workers).toHaveLength(1);
    expect(workers[0].posted.map((m) => (m as { id: number; kind: string }).id)).toEqual([1, 2]);
    expect((workers[0].posted[0] as { kind: string }).kind).toBe("chunks");
  });

  it("answers only requests of the kind chunks", () => {
    expect(answerChunkRequest({ id: 3, kind: "summary", full })).toBeNull();
    expect(answerChunkRequest(null)).toBeNull();
    expect(answerChunkRequest({ id: 4, kind: "chunks", full: null })).toMatchObject({ id: 4, ok: false });
  });

  it.each([
    ["a failed reply with its message", { ok: false, error: "boom" }, "boom"],
    ["a failed reply without one", { ok: false, error: "" }, "worker failed"],
  ])("%s fails the request", async (_n, reply, message) => {
    const client = new ChunkWorkerClient(() => new FakeWorker((d) => ({ id: (d as { id: number }).id, ...reply })) as unknown as Worker);
    await expect(client.chunks(full)).rejects.toThrow(message);
    expect(client.failed).toBe(false);
    expect(await chunkBookText(full, client)).toEqual(mainThread());
  });

  it("a value that cannot be copied fails its request at once", async () => {
    const client = new ChunkWorkerClient(() => new FakeWorker() as unknown as Worker);
    await expect(client.chunks({ ...full, extra: () => 1 } as unknown as BookFullText)).rejects.toThrow();
    expect(await client.chunks(full)).toEqual(mainThread());
  });

  it("a worker that cannot be made is never tried again; the main thread answers the same", async () => {
    const create = vi.fn((): Worker => {
      throw new Error("no workers here");
    });
    const client = new ChunkWorkerClient(create);
    expect(await chunkBookText(full, client)).toEqual(mainThread());
    await expect(client.chunks(full)).rejects.toThrow("worker unavailable");
    expect(create).toHaveBeenCalledTimes(1);
  });

  it("a worker error fails every pending request and the worker is given up for good", async () => {
    const workers: FakeWorker[] = [];
    const hung = () => null; // never replies
    const client = new ChunkWorkerClient(() => (workers.push(new FakeWorker(hung)), workers.at(-1) as unknown as Worker));
    const a = client.chunks(full);
    const b = chunkBookText(full, client);
    workers[0].crash();
    await expect(a).rejects.toThrow("worker unavailable");
    expect(await b).toEqual(mainThread());
    expect(workers[0].terminated).toBe(true);
    await expect(client.chunks(full)).rejects.toThrow("worker unavailable");
    expect(await chunkBookText(full, client)).toEqual(mainThread());
    expect(workers).toHaveLength(1);
  });

  it("without workers in the environment the page's chunking runs on the main thread", async () => {
    expect(await chunkBookText(full)).toEqual(mainThread());
  });
});
