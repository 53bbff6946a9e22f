// The content-asset statistics over the page's own data: the library, each book's marks, the drafts box and
// the metrics.
import { repo } from "../../store";
import { listDrafts } from "../drafts";
import { buildContentAssets, type AssetMark, type ContentAssetInput, type ContentAssets } from "./contentAssets";
import { listMetrics } from "./metricsStore";

export function loadContentAssets(): ContentAssets & { input: ContentAssetInput } {
  const books = repo.listBooks().map(({ id, title, author, addedAt, lastReadAt }) => ({ id, title, author, addedAt, lastReadAt }));
  const marks: Record<string, AssetMark[]> = {};
  for (const b of books) {
    try {
      marks[b.id] = repo.listMarks(b.id).map(({ text, note, chapter, createdAt }) => ({ text: text ?? "", note: note ?? "", chapter, createdAt }));
    } catch {
      // a book whose marks cannot be read counts as having none
    }
  }
  const input: ContentAssetInput = { books, marks, drafts: listDrafts(), metrics: listMetrics() };
  return { ...buildContentAssets(input), input };
}
