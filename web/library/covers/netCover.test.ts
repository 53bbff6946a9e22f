import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { createServer, type IncomingMessage, type Server } from "node:http";
import {
  IMAGE_ORIGIN_KEY,
  NET_COVER_KEY,
  SEARCH_ORIGIN_KEY,
  cleanLookupTitle,
  isNetCoverEnabled,
  lookupNetCover,
  openLibraryOrigins,
  setNetCoverEnabled,
  titleBeforeSeparator,
  type NetCoverDeps,
} from "./netCover";

class MemoryStorage {
  map = new Map<string, string>();
  getItem = (k: string) => this.map.get(k) ?? null;
  setItem = (k: string, v: string) => void this.map.set(k, String(v));
}

/** Image bytes that name the cover id, padded to the size asked for. */
const image = (id: number, size: number) => {
  const b = new Uint8Array(size).fill(0x20);
  b.set(new TextEncoder().encode(`cover-${id};`));
  return b;
};
const idOf = (bytes: Uint8Array) => /cover-(\d+);/.exec(new TextDecoder().decode(bytes.subarray(0, 20)))?.[1];

/** A stand-in of the Open Library search and covers services on 127.0.0.1. */
interface FakeOpenLibrary {
  origin: string;
  requests: { path: string; query: URLSearchParams; headers: IncomingMessage["headers"] }[];
  /** Search results by title. */
  docs: Map<string, unknown>;
  /** Image size by cover id; a negative size answers 404; `slow` ids answer after `slowMs`. */
  images: Map<number, number>;
  slow: Set<number>;
  slowMs: number;
}

function startFake(): Promise<FakeOpenLibrary & { server: Server }> {
  const fake = { origin: "", requests: [], docs: new Map(), images: new Map(), slow: new Set(), slowMs: 6000 } as unknown as FakeOpenLibrary & { server: Server };
  fake.server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://x");
    fake.requests.push({ path: url.pathname, query: url.searchParams, headers: req.headers });
    if (url.pathname === "/search.json") {
      const docs = fake.docs.get(url.searchParams.get("title") ?? "");
      res.writeHead(200, { "Content-Type": "application/json" }).end(docs === undefined ? '{"docs":[]}' : typeof docs === "string" ? docs : JSON.stringify({ docs }));
      return;
    }
    const m = /^\/b\/id\/(\d+)-L\.jpg$/.exec(url.pathname);
    const size = m ? fake.images.get(Number(m[1])) : undefined;
    if (!m || size === undefined || size < 0) {
      res.writeHead(404).end();
      return;
    }
    const send = () => res.writeHead(200, { "Content-Type": "image/jpeg" }).end(image(Number(m[1]), size));
    if (fake.slow.has(Number(m[1]))) setTimeout(send, fake.slowMs);
    else send();
  });
  return new Promise((ok) =>
    fake.server.listen(0, "127.0.0.1", () => {
      fake.origin = `http://127.0.0.1:${(fake.server.address() as { port: number }).port}`;
      ok(fake);
    }),
  );
}

describe("lookup titles", () => {
  it.each([
    ["《星海：第一部》.epub", "星海：第一部", "星海"],
    ["《星海》", "星海", ""],
    ["【精校】三体  全集.TXT", "精校 三体 全集", ""],
    ["A:B:C", "A:B:C", "A:B"],
    ["x：长篇", "x：长篇", ""],
    ["Dune — Part Two – Extended.htmlz", "Dune — Part Two – Extended", "Dune — Part Two"],
    ["", "", ""],
  ])("%j is searched as %j, then %j", (raw, clean, short) => {
    expect(cleanLookupTitle(raw)).toBe(clean);
    expect(titleBeforeSeparator(clean)).toBe(short);
  });

  it("cleans the author the same way and treats a missing one as empty", () => {
    expect(cleanLookupTitle("「刘慈欣」")).toBe("刘慈欣");
    expect(cleanLookupTitle(undefined)).toBe("");
  });
});

describe("the switch and the origins", () => {
  it("is off until switched on, and off when storage cannot be read", () => {
    const storage = new MemoryStorage();
    const deps = { storage: () => storage };
    expect(isNetCoverEnabled(deps)).toBe(false);
    setNetCoverEnabled(deps, true);
    expect([storage.getItem(NET_COVER_KEY), isNetCoverEnabled(deps)]).toEqual(["1", true]);
    setNetCoverEnabled(deps, false);
    expect(storage.getItem(NET_COVER_KEY)).toBe("0");
    const broken = { storage: () => ({ getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("denied"); } }) };
    expect(isNetCoverEnabled(broken)).toBe(false);
    expect(() => setNetCoverEnabled(broken, true)).not.toThrow();
  });

  it("asks Open Library unless an http(s) origin is set", () => {
    const storage = new MemoryStorage();
    expect(openLibraryOrigins({ storage: () => storage })).toEqual({ search: "https://openlibrary.org", covers: "https://covers.openlibrary.org" });
    storage.setItem(SEARCH_ORIGIN_KEY, "http://127.0.0.1:9/");
    storage.setItem(IMAGE_ORIGIN_KEY, "javascript:alert(1)");
    expect(openLibraryOrigins({ storage: () => storage })).toEqual({ search: "http://127.0.0.1:9", covers: "https://covers.openlibrary.org" });
  });
});

describe("lookup against a loopback Open Library", () => {
  let fake: Awaited<ReturnType<typeof startFake>>;
  beforeAll(async () => {
    fake = await startFake();
  });
  afterAll(() => {
    fake.server.closeAllConnections();
    return new Promise<void>((ok) => fake.server.close(() => ok()));
  });
  afterEach(() => {
    fake.requests.length = 0;
    fake.docs.clear();
    fake.images.clear();
    fake.slow.clear();
  });

  function deps(over: Partial<NetCoverDeps> = {}): NetCoverDeps & { thumbs: string[] } {
    const storage = new MemoryStorage();
    storage.setItem(NET_COVER_KEY, "1");
    storage.setItem(SEARCH_ORIGIN_KEY, fake.origin);
    storage.setItem(IMAGE_ORIGIN_KEY, fake.origin);
    const thumbs: string[] = [];
    return {
      thumbs,
      storage: () => storage,
      fetch: (url, init) => fetch(url, init),
      AbortController,
      thumbnail: async (bytes) => {
        thumbs.push(idOf(bytes) ?? "?");
        return `data:image/jpeg;base64,thumb-${idOf(bytes)}`;
      },
      ...over,
    };
  }

  it("skips a result without cover_i and a placeholder image, and makes the thumbnail of the next one", async () => {
    fake.docs.set("星海：第一部", [{ title: "a" }, { cover_i: 11 }, { cover_i: 12 }, { cover_i: 13 }]);
    fake.images.set(11, 900).set(12, 5000).set(13, 5000);
    const d = deps();
    expect(await lookupNetCover(d, "《星海：第一部》.epub", "「某人」")).toBe("data:image/jpeg;base64,thumb-12");
    expect(fake.requests.map((r) => r.path)).toEqual(["/search.json", "/b/id/11-L.jpg", "/b/id/12-L.jpg"]);
    const search = fake.requests[0].query;
    expect([...search.entries()]).toEqual([["title", "星海：第一部"], ["author", "某人"], ["limit", "5"], ["fields", "cover_i,title,author_name"]]);
    // no cookies, no referrer
    expect(fake.requests.every((r) => r.headers.cookie === undefined && r.headers.referer === undefined)).toBe(true);
  });

  it("searches the short title when the full one finds nothing, leaving out an empty author, and stops there", async () => {
    fake.docs.set("星海", [{ cover_i: "../../etc" }, { cover_i: 21 }, { cover_i: 22 }]);
    fake.images.set(21, -1).set(22, 2048);
    expect(await lookupNetCover(deps(), "星海：第一部", "")).toBe("data:image/jpeg;base64,thumb-22");
    expect(fake.requests.map((r) => `${r.path}?${r.query.get("title") ?? ""}`)).toEqual(["/search.json?星海：第一部", "/search.json?星海", "/b/id/21-L.jpg?", "/b/id/22-L.jpg?"]);
    expect(fake.requests[1].query.has("author")).toBe(false);

    fake.requests.length = 0;
    expect(await lookupNetCover(deps(), "无此书：上", "")).toBe("");
    expect(fake.requests).toHaveLength(2);
  });

  it("asks at most five images per search and two searches per book", async () => {
    const many = Array.from({ length: 5 }, (_, i) => ({ cover_i: 30 + i }));
    fake.docs.set("长书名：副标题", many).set("长书名", many);
    expect(await lookupNetCover(deps(), "长书名：副标题", "")).toBe("");
    expect(fake.requests.filter((r) => r.path === "/search.json")).toHaveLength(2);
    expect(fake.requests.filter((r) => r.path !== "/search.json")).toHaveLength(10);
  });

  it("gives up an image that does not come within the time limit and takes the next", async () => {
    fake.docs.set("慢书", [{ cover_i: 41 }, { cover_i: 42 }]);
    fake.images.set(41, 4096).set(42, 4096);
    fake.slow.add(41);
    expect(await lookupNetCover(deps({ timeoutMs: 1500 }), "慢书", "")).toBe("data:image/jpeg;base64,thumb-42");
  });

  it("looks nothing up with the switch off, for a one-character title, or without an abort controller", async () => {
    fake.docs.set("书", [{ cover_i: 51 }]);
    fake.docs.set("好书", [{ cover_i: 51 }]);
    fake.images.set(51, 4096);
    const off = deps();
    off.storage()!.setItem(NET_COVER_KEY, "0");
    expect(await lookupNetCover(off, "好书", "")).toBe("");
    expect(await lookupNetCover(deps(), "《书》.pdf", "")).toBe("");
    expect(await lookupNetCover(deps({ AbortController: undefined }), "好书", "")).toBe("");
    expect(fake.requests).toEqual([]);
  });

  it("answers empty for a search body that is no JSON, a thumbnail that fails, or a server that is gone", async () => {
    fake.docs.set("坏书", "<html>");
    expect(await lookupNetCover(deps(), "坏书", "")).toBe("");
    fake.docs.set("好书", [{ cover_i: 61 }]);
    fake.images.set(61, 4096);
    expect(await lookupNetCover(deps({ thumbnail: async () => { throw new Error("decode"); } }), "好书", "")).toBe("");
    const gone = deps();
    gone.storage()!.setItem(SEARCH_ORIGIN_KEY, "http://127.0.0.1:1");
    expect(await lookupNetCover(gone, "好书", "")).toBe("");
  });
});

describe("the time limit", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("aborts each request after 5 s, not before", async () => {
    vi.useFakeTimers();
    const storage = new MemoryStorage();
    storage.setItem(NET_COVER_KEY, "1");
    const signals: AbortSignal[] = [];
    const hang = (_url: string, init: RequestInit) =>
      new Promise<Response>((_ok, fail) => {
        signals.push(init.signal!);
        init.signal!.addEventListener("abort", () => fail(new DOMException("aborted", "AbortError")));
      });
    const result = lookupNetCover({ storage: () => storage, fetch: hang, AbortController, thumbnail: async () => "x" }, "等待", "");
    await vi.advanceTimersByTimeAsync(4999);
    expect(signals.map((s) => s.aborted)).toEqual([false]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await result).toBe("");
    expect(signals.map((s) => s.aborted)).toEqual([true]);
  });
});
