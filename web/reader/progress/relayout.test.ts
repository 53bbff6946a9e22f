// A real flow book laid out at two font sizes: stored positions follow their line, not their page number.
import { afterEach, beforeEach, expect, it } from "vitest";
import { FlowBook } from "../../formats";
import { installFakePlatform, sampleBlocks, type FakePlatform } from "../../formats/testkit/fakes";
import { bookmarkPage, makeBookmark } from "./bookmarks";
import { buildProgressRecord, resolveProgressPage } from "./progress";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

async function layOut(b: FlowBook, fontSize: number) {
  await b.render(0, 400, 600, 1, { fontSize });
  fake.flush();
  expect(b.partial).toBe(false);
}

it("after a font-size change a bookmark and the saved position open the page holding their line", async () => {
  const doc = new FlowBook("paper");
  doc.setContent(sampleBlocks(40), []);
  await layOut(doc, 19);
  const page = Math.floor(doc.pageCount / 2);
  const mark = makeBookmark({ bookId: "b", page, doc, now: 1, taken: new Set() });
  const saved = buildProgressRecord({ bookId: "b", page, pageCount: doc.pageCount, doc, now: 1 });

  await layOut(doc, 28);
  const moved = bookmarkPage(mark, doc);
  expect(moved).toBeGreaterThan(page);
  expect(resolveProgressPage({ progress: saved, pageTotal: doc.pageCount, pageOfLine: (x) => doc.pageOfLine(x) })).toBe(moved);
  const first = doc.lineAtPage(moved)!;
  const next = doc.lineAtPage(moved + 1)!;
  const at = (x: { blockIdx: number; offset: number }) => x.blockIdx * 1e6 + x.offset;
  const anchor = { blockIdx: mark.blockIdx!, offset: mark.offset! };
  expect(at(first) <= at(anchor) && at(anchor) < at(next)).toBe(true);
});
