// @vitest-environment jsdom
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startFakeCloud, type RunningFakeCloud } from "../../sync/fakeCloud";
import { WORDLIST_KEY, loadCloudWordlist, sanitizeWordlist } from "./cloudWordlist";

let cloud: RunningFakeCloud;
beforeAll(async () => {
  cloud = await startFakeCloud();
});
afterAll(() => cloud.close());
beforeEach(() => {
  localStorage.clear();
  cloud.requests.length = 0;
  cloud.wordlist = [{ word: " 云词 ", severity: "error", category: "云", suggest: ["改"] }];
});

const HOUR = 3_600_000;
const NOW = 1_800_000_000_000;
const load = (now = NOW) => loadCloudWordlist({ base: cloud.url, now: () => now });
const fetches = () => cloud.requests.filter((r) => r.path === "/api/compliance/wordlist");

describe("loadCloudWordlist", () => {
  it("fetches without credentials, stores the cleaned list and then serves it from the cache for a day", async () => {
    expect(await load()).toEqual([{ word: "云词", severity: "error", category: "云", suggest: ["改"] }]);
    expect(fetches()).toHaveLength(1);
    expect(fetches()[0].headers.authorization).toBeUndefined();
    expect(JSON.parse(localStorage.getItem(WORDLIST_KEY)!)).toMatchObject({ at: NOW, extra: [{ word: "云词" }] });
    expect(await load(NOW + 24 * HOUR)).toHaveLength(1);
    expect(fetches()).toHaveLength(1);
    cloud.wordlist = [];
    expect(await load(NOW + 24 * HOUR + 60_000)).toEqual([]);
    expect(fetches()).toHaveLength(2);
    expect(JSON.parse(localStorage.getItem(WORDLIST_KEY)!)).toEqual({ at: NOW + 24 * HOUR + 60_000, extra: [] });
  });

  it("ignores a cache whose extra is not a list", async () => {
    localStorage.setItem(WORDLIST_KEY, JSON.stringify({ at: NOW, extra: { word: "x" } }));
    expect(await load()).toHaveLength(1);
    expect(fetches()).toHaveLength(1);
  });

  it.each([
    ["a failing status", { status: 500, body: { message: "down" } }],
    ["an unreadable body", { status: 200, raw: "<html>" }],
  ])("returns nothing and stores nothing on %s", async (_name, reply) => {
    cloud.failNext("/api/compliance/wordlist", reply);
    expect(await load()).toEqual([]);
    expect(localStorage.getItem(WORDLIST_KEY)).toBeNull();
  });

  it("returns nothing when the service cannot be reached", async () => {
    expect(await loadCloudWordlist({ base: "http://127.0.0.1:9", now: () => NOW })).toEqual([]);
  });
});

describe("sanitizeWordlist", () => {
  it("keeps usable entries and defaults the rest", () => {
    expect(
      sanitizeWordlist([
        { word: "甲", severity: "fatal" },
        { word: "  " },
        null,
        "乙",
        [],
        { word: 3 },
        { word: "丙", category: " ", suggest: ["a", 1, "b", "c", "d", "e"] },
      ]),
    ).toEqual([
      { word: "甲", severity: "warn", category: "自定义", suggest: [] },
      { word: "丙", severity: "warn", category: "自定义", suggest: ["a", "b", "c", "d"] },
    ]);
  });

  it("cuts 3500 entries to 3000", () => {
    expect(sanitizeWordlist(Array.from({ length: 3500 }, (_, i) => ({ word: "w" + i })))).toHaveLength(3000);
  });

  it("reads anything that is not a list as empty", () => {
    expect(sanitizeWordlist({ word: "x" })).toEqual([]);
  });
});
