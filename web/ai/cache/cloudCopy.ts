// The cloud copy of a book's analysis for a signed-in user: pushed after a finished digest, pulled when this
// machine has no analysis of the book or an older one.
import { isLoggedIn } from "../../sync/auth";
import { fetchBookAssets, putBookAssets } from "../cloud";
import { analysisTime, getBookAnalysis, saveBookAnalysis } from "./store";
import type { BookAnalysis } from "./types";

/** Sends the cached record of the book to the cloud; true when it was stored there. A failure is not reported. */
export async function pushAnalysisToCloud(bookId: string): Promise<boolean> {
  if (!isLoggedIn()) return false;
  const record = getBookAnalysis(bookId);
  if (!record) return false;
  try {
    await putBookAssets(bookId, { title: record.bookTitle, category: record.category, data: record });
    return true;
  } catch {
    // the next finished digest sends it again
    return false;
  }
}

/** Takes the cloud copy when this machine has none or an older one; true when the copy was taken. */
export async function pullAnalysisFromCloud(bookId: string): Promise<boolean> {
  if (!isLoggedIn()) return false;
  let remote: unknown;
  try {
    remote = await fetchBookAssets(bookId);
  } catch {
    return false;
  }
  if (typeof remote !== "object" || remote === null || !(remote as BookAnalysis).assets) return false;
  const copy = remote as BookAnalysis;
  const local = getBookAnalysis(bookId);
  if (local?.assets && analysisTime(local) >= analysisTime(copy)) return false;
  saveBookAnalysis({ ...copy, bookId });
  return true;
}
