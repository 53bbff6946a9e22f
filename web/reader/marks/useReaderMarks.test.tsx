// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import type { BlockRange, SelectionSpan } from "../../formats";
import { setDeletionSink, type DeletionRequest } from "../../sync/deletes";
import { book, freshStore, live } from "../progress/testkit";
import { gridDoc } from "./testkit";
import { useReaderMarks } from "./useReaderMarks";

vi.mock("../../store", (orig) => import("../progress/testkit").then((k) => k.storeModule(orig)));

const NOW = 1_700_000_000_000;
const repo = () => live.store!.repo;

beforeEach(async () => {
  await freshStore();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  cleanup();
  setDeletionSink(null);
  vi.useRealTimers();
});

/** Three paragraphs of one page; segments split a span by block. */
function paragraphs() {
  const blocks = ["我们今天读书。", "明天去公园。", "后天在家。"];
  const doc = gridDoc(blocks, { spans: true });
  doc.segmentsOfSpan = (s: SelectionSpan): BlockRange[] => {
    const out: BlockRange[] = [];
    for (let b = s.b1; b <= s.b2; b++) {
      const start = b === s.b1 ? s.o1 : 0;
      const end = b === s.b2 ? s.o2 : blocks[b].length;
      if (end > start) out.push({ blockIdx: b, start, end });
    }
    return out;
  };
  return doc;
}

function mount() {
  const doc = paragraphs();
  const onJump = vi.fn<(page: number) => void>();
  const toasts: string[] = [];
  const view = renderHook(() => useReaderMarks({ book: book("A"), doc, page: 0, pageCount: 1, selectionMode: true, onJump, showToast: (t) => toasts.push(t) }));
  const m = () => view.result.current;
  const select = (span: SelectionSpan) => act(() => m().onSelection({ span, page: 0, text: "", anchor: { x: 10, y: 10 } }));
  return { m, select, onJump, toasts };
}

describe("useReaderMarks", () => {
  it("makes one mark per paragraph of a highlight, sharing the time, and drops the selection", () => {
    const t = mount();
    t.select({ b1: 0, o1: 2, b2: 1, o2: 2 });
    const signal = t.m().clearSignal;
    act(() => t.m().addHighlight("blue"));
    expect(t.m().marks.map((m) => [m.id.replace(/_[0-9a-z]+_(\d)$/, "_*_$1"), m.text, m.color, m.createdAt])).toEqual([
      [`m_${NOW.toString(36)}_*_0`, "今天读书。", "blue", NOW],
      [`m_${NOW.toString(36)}_*_1`, "明天", "blue", NOW],
    ]);
    expect(t.m().selection).toBeNull();
    expect(t.m().clearSignal).toBe(signal + 1);
    expect(repo().listMarks("A")).toHaveLength(2);
  });

  it("opens the note editor on the first mark; an empty save leaves it without a note", () => {
    const t = mount();
    t.select({ b1: 2, o1: 0, b2: 2, o2: 2 });
    act(() => t.m().addHighlight("yellow", true));
    const id = t.m().marks[0].id;
    expect(t.m().editor).toEqual({ id, quote: "后天", text: "" });
    act(() => t.m().saveNote(id, ""));
    expect(t.m().editor).toBeNull();
    expect(t.m().noteCount).toBe(0);
    act(() => t.m().openEditor(t.m().marks[0]));
    act(() => t.m().setEditorText("想法"));
    act(() => t.m().saveNote(id, t.m().editor!.text));
    expect(t.m().noteCount).toBe(1);
    expect(repo().getMark(id)).toMatchObject({ note: "想法", syncVersion: 3 });
  });

  it("deleting the mark being edited closes the editor and queues its sync deletion", () => {
    const queued: DeletionRequest[] = [];
    setDeletionSink((r) => queued.push(r));
    const t = mount();
    t.select({ b1: 0, o1: 0, b2: 0, o2: 2 });
    act(() => t.m().addHighlight("yellow", true));
    const id = t.m().marks[0].id;
    act(() => t.m().deleteMark(id));
    expect(t.m().editor).toBeNull();
    expect(t.m().marks).toEqual([]);
    expect(queued).toEqual([{ type: "highlight", id, bookId: "A" }]);
  });

  it("recolours a mark, adds a note to the page and jumps to a mark's page", () => {
    const t = mount();
    t.select({ b1: 1, o1: 0, b2: 1, o2: 2 });
    act(() => t.m().addHighlight("yellow"));
    const id = t.m().marks[0].id;
    act(() => t.m().recolor(id, "red"));
    expect(repo().getMark(id)).toMatchObject({ color: "red", syncVersion: 2 });
    expect(t.m().pageNoteLabel).toBe("本段笔记（第 1 页）");
    act(() => t.m().addPageNote());
    expect(t.m().marks.at(-1)).toMatchObject({ blockIdx: 0, start: 0, end: 0, text: "本段笔记（第 1 页）" });
    expect(t.m().editor?.quote).toBe("本段笔记（第 1 页）");
    act(() => t.m().jumpToMark(t.m().marks[0]));
    expect(t.onJump).toHaveBeenCalledWith(0);
  });

  it("copies the selected text and says so", () => {
    const t = mount();
    t.select({ b1: 0, o1: 0, b2: 0, o2: 2 });
    act(() => t.m().copySelection());
    expect(t.toasts).toEqual(["已复制选中文字"]);
    expect(t.m().selection).toBeNull();
  });
});
