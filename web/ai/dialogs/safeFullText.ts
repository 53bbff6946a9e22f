// A document's full text for the AI tools, or null where the document has none or reading it fails.
import type { BookDocument, BookFullText } from "../../formats";

export const SAFE_FULL_TEXT_CHARS = 1_500_000;

export async function safeFullText(doc: Pick<BookDocument, "fullText"> | null | undefined, maxChars = SAFE_FULL_TEXT_CHARS): Promise<BookFullText | null> {
  if (!doc?.fullText) return null;
  try {
    return await doc.fullText(maxChars);
  } catch {
    return null;
  }
}
