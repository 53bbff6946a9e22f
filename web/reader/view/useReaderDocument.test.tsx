// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { BookDocument } from "../../formats";
import type { BookMeta } from "../../store";
import type { OpenDeps } from "./openBook";
import { useReaderDocument } from "./useReaderDocument";

// every opening of the hook gets these dependencies; each document opened is recorded
const opened: { doc: BookDocument; changed: () => void; destroyed: () => boolean }[] = [];
function openDocument(): Promise<BookDocument> {
  let changed!: () => void;
  let destroyed = false;
  const doc = {
    meta: { title: "长篇" },
    pageCount: 0,
    partial: true,
    changed: new Promise<void>((settle) => (changed = settle)),
    destroy: () => void (destroyed = true),
  } as unknown as BookDocument;
  opened.push({ doc, changed, destroyed: () => destroyed });
  return Promise.resolve(doc);
}
const deps: OpenDeps = {
  read: async () => new Uint8Array(8),
  openDocument,
  isDesktop: () => true,
  isFilesystemPath: () => true,
  logRenderFailure: () => undefined,
  storage: null,
  listBooks: () => [],
  saveBooks: () => undefined,
};
vi.mock("./openDeps", () => ({ defaultOpenDeps: () => deps }));
vi.mock("../../store/files", () => ({ getFileStore: () => ({}) }));

afterEach(() => {
  cleanup();
  opened.length = 0;
});

const book = { id: "b1", title: "长篇", author: "", format: "txt", size: 1, pageCount: 0, cover: null, addedAt: 0, lastReadAt: 0, sourceRef: "/books/长篇.txt" } as BookMeta;

describe("useReaderDocument", () => {
  it("opens the book again from scratch when its file changed while it was read", async () => {
    const { result } = renderHook(() => useReaderDocument(book, () => undefined));
    await waitFor(() => expect(result.current.ready).toBe(true));
    const firstKey = result.current.openKey;
    expect(opened).toHaveLength(1);

    await act(async () => opened[0].changed());
    await waitFor(() => expect(opened).toHaveLength(2));
    await waitFor(() => expect(result.current.doc).toBe(opened[1].doc));
    expect(result.current.openKey).not.toBe(firstKey);
    expect(opened[0].destroyed()).toBe(true);
    expect(opened[1].destroyed()).toBe(false);
  });

  it("gives up opening again after twice: a file changed all the time keeps the book that says so", async () => {
    const { result } = renderHook(() => useReaderDocument(book, () => undefined));
    for (let n = 1; n <= 3; n++) {
      await waitFor(() => expect(result.current.doc).toBe(opened[n - 1]?.doc));
      await act(async () => opened[n - 1].changed());
    }
    await act(async () => new Promise((ok) => setTimeout(ok, 20)));
    expect(opened).toHaveLength(3);
    expect(result.current.doc).toBe(opened[2].doc);
  });

  it("gives another book its own reopens when one has used them up", async () => {
    const { result, rerender } = renderHook(({ meta }) => useReaderDocument(meta, () => undefined), { initialProps: { meta: book } });
    for (let n = 1; n <= 3; n++) {
      await waitFor(() => expect(result.current.doc).toBe(opened[n - 1]?.doc));
      await act(async () => opened[n - 1].changed());
    }
    expect(opened).toHaveLength(3);
    rerender({ meta: { ...book, id: "b2", sourceRef: "/books/另一本.txt" } });
    await waitFor(() => expect(result.current.doc).toBe(opened[3]?.doc));
    await act(async () => opened[3].changed());
    await waitFor(() => expect(opened).toHaveLength(5));
    await waitFor(() => expect(result.current.doc).toBe(opened[4].doc));
  });
});
