// Asking the cloud model for a book's category; any failure but the caller's own cancel leaves "general".
import { cloudChat } from "../../ai/cloud";
import { buildCategoryPrompt, CATEGORY_SYSTEM, CATEGORY_TEXT_HEAD, parseCategory, type BookCategory } from "./categories";

export async function classifyBook(title: string, text: string, signal?: AbortSignal): Promise<BookCategory> {
  try {
    const reply = await cloudChat(CATEGORY_SYSTEM, buildCategoryPrompt(title, text.slice(0, CATEGORY_TEXT_HEAD)), undefined, { maxTokens: 60, temperature: 0.1, signal });
    return parseCategory(reply);
  } catch (e) {
    if (signal?.aborted) throw e;
    return "general";
  }
}
