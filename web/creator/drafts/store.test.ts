// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { formatDay, parseDay, startOfDay } from "./days";
import { draftCounts, dueDrafts, groupDrafts, listDrafts, markDraftPosted, removeDraft, saveDraft, sortDrafts, unmarkDraftPosted, type Draft } from "./store";

const NOW = new Date(2026, 11, 15, 14, 30).getTime();
const day = (d: number) => new Date(2026, 11, d).getTime();

beforeEach(() => localStorage.clear());

describe("day helpers", () => {
  it.each<[string, number]>([
    ["2026-12-15", day(15)],
    ["2024-02-29", new Date(2024, 1, 29).getTime()],
    ["2026-02-29", 0],
    ["2026-13-01", 0],
    ["2026-1-05", 0],
    [" 2026-12-15", 0],
    ["", 0],
  ])("parseDay(%j)", (text, want) => expect(parseDay(text)).toBe(want));

  it("formats the local date and the empty text for 0", () => {
    expect(formatDay(NOW)).toBe("2026-12-15");
    expect(formatDay(new Date(2026, 0, 5, 23, 59).getTime())).toBe("2026-01-05");
    expect(formatDay(0)).toBe("");
    expect(startOfDay(NOW)).toBe(day(15));
  });
});

describe("saveDraft", () => {
  it.each<[string, Partial<Draft>, Draft["status"]]>([
    ["no day, whatever the caller says", { status: "scheduled", scheduledAt: 0 }, "draft"],
    ["a planned day, whatever the caller says", { status: "draft", scheduledAt: day(20) }, "scheduled"],
    ["no fields at all", {}, "draft"],
    ["a negative day counts as none", { scheduledAt: -5 }, "draft"],
  ])("derives the status from the schedule: %s", (_name, fields, status) => {
    const saved = saveDraft({ title: "t", text: "正文", ...fields }, NOW);
    expect(saved.status).toBe(status);
    expect(listDrafts()).toEqual([saved]);
  });

  it("updates a stored draft in place, keeping its id and creation time; an unknown id makes a new one", () => {
    const a = saveDraft({ text: "一" }, NOW - 1000);
    const b = saveDraft({ text: "二" }, NOW - 500);
    const edited = saveDraft({ id: a.id, text: "一改", createdAt: 1, scheduledAt: day(16) }, NOW);
    expect(edited).toMatchObject({ id: a.id, createdAt: NOW - 1000, updatedAt: NOW, text: "一改", status: "scheduled" });
    expect(listDrafts().map((d) => d.id)).toEqual([b.id, a.id]);
    const stray = saveDraft({ id: "d_gone", text: "三" }, NOW);
    expect(stray.id).not.toBe("d_gone");
    expect(stray.id).toMatch(/^d_[0-9a-z]+_[0-9a-z]{5}$/);
    expect(listDrafts()).toHaveLength(3);
  });

  it("keeps a posted draft posted when its day changes, and un-marking goes back to the schedule", () => {
    const d = saveDraft({ text: "x", scheduledAt: day(10) }, NOW);
    markDraftPosted(d.id, NOW + 1);
    expect(saveDraft({ id: d.id, scheduledAt: 0 }, NOW + 2).status).toBe("posted");
    unmarkDraftPosted(d.id, NOW + 3);
    expect(listDrafts()[0]).toMatchObject({ status: "draft", postedAt: 0, updatedAt: NOW + 3 });
    saveDraft({ id: d.id, scheduledAt: day(18) }, NOW + 4);
    markDraftPosted(d.id, NOW + 5);
    unmarkDraftPosted(d.id, NOW + 6);
    expect(listDrafts()[0].status).toBe("scheduled");
    markDraftPosted("d_unknown", NOW);
    removeDraft(d.id);
    expect(listDrafts()).toEqual([]);
  });

  it("keeps the 200 newest of 201 drafts", () => {
    const ids = Array.from({ length: 201 }, (_, i) => saveDraft({ text: String(i) }, NOW + i).id);
    const kept = listDrafts();
    expect(kept).toHaveLength(200);
    expect(kept[0].id).toBe(ids[200]);
    expect(kept.some((d) => d.id === ids[0])).toBe(false);
  });

  it("drops unreadable elements and reads a corrupted list as empty", () => {
    localStorage.setItem("qm.drafts", JSON.stringify([{ id: "d_1", text: "ok" }, { id: 2, text: "no" }, { id: "d_3" }, null, "x"]));
    expect(listDrafts().map((d) => d.id)).toEqual(["d_1"]);
    localStorage.setItem("qm.drafts", "{not json");
    expect(listDrafts()).toEqual([]);
    expect(saveDraft({ text: "新" }, NOW).text).toBe("新");
    expect(listDrafts()).toHaveLength(1);
  });
});

describe("order, due drafts, counts and groups", () => {
  // name, planned day (0 = none), posted, updatedAt offset
  const rows: [string, number, boolean, number][] = [
    ["none-old", 0, false, 1],
    ["overdue", day(12), false, 2],
    ["today", day(15), false, 3],
    ["week", day(21), false, 4],
    ["later", day(22), false, 5],
    ["posted-old", day(1), true, 6],
    ["none-new", 0, false, 7],
    ["posted-new", 0, true, 8],
  ];
  beforeEach(() => {
    for (const [title, scheduledAt, posted, t] of rows) {
      const d = saveDraft({ title, text: title, scheduledAt }, NOW + t);
      if (posted) markDraftPosted(d.id, NOW + t);
    }
  });
  const titles = (list: Draft[]) => list.map((d) => d.title);

  it("sorts scheduled by day, then drafts and posted newest first", () => {
    expect(titles(sortDrafts(listDrafts()))).toEqual(["overdue", "today", "week", "later", "none-new", "none-old", "posted-new", "posted-old"]);
  });

  it("lists due drafts (today or earlier) and counts them", () => {
    expect(titles(dueDrafts(NOW))).toEqual(["overdue", "today"]);
    expect(draftCounts(NOW)).toEqual({ total: 8, draft: 2, scheduled: 4, posted: 2, due: 2 });
    // at the first moment of the next day the week's draft is not yet due, today's still is
    expect(draftCounts(day(16)).due).toBe(2);
    expect(draftCounts(day(21)).due).toBe(3);
  });

  it("groups by planned day around today", () => {
    const g = groupDrafts(listDrafts(), NOW);
    expect({
      overdue: titles(g.overdue),
      today: titles(g.today),
      week: titles(g.week),
      later: titles(g.later),
      unscheduled: titles(g.unscheduled),
      posted: titles(g.posted),
    }).toEqual({
      overdue: ["overdue"],
      today: ["today"],
      week: ["week"],
      later: ["later"],
      unscheduled: ["none-new", "none-old"],
      posted: ["posted-new", "posted-old"],
    });
  });
});
