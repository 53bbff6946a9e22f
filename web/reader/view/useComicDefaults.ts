// A comic, once per opening: its own reading direction (only when its metadata names one, so that a comic
// without one never undoes the reader's choice) and its cover for a shelf row that has none.
import { useEffect, useRef, type MutableRefObject } from "react";
import { findFormat, isPagedDocument, type BookDocument } from "../../formats";
import { repo, type BookMeta, type ReaderSettings } from "../../store";

interface Args {
  ready: boolean;
  doc: BookDocument | null;
  book: BookMeta;
  settingsRef: MutableRefObject<ReaderSettings>;
  onSettings(settings: ReaderSettings): void;
  showToast(text: string): void;
}

/** How long after opening the shelf's missing cover is made. */
const COVER_DELAY_MS = 1500;

export function useComicDefaults({ ready, doc, book, settingsRef, onSettings, showToast }: Args): void {
  const seen = useRef<BookDocument | null>(null);
  useEffect(() => {
    if (!ready || !isPagedDocument(doc) || findFormat(book.format)?.pageSettings !== "comic" || seen.current === doc) return;
    seen.current = doc;
    const own = doc.meta.direction;
    if (own && own !== settingsRef.current.comicDirection) {
      onSettings({ ...settingsRef.current, comicDirection: own });
      if (own === "rtl") showToast("已按 ComicInfo.xml 切换为「从右向左」（日漫）阅读");
    }
    const row = repo.listBooks().find((b) => b.id === book.id);
    if (doc.coverThumbnail && row && !row.cover) {
      // after the first page: making the thumbnail decodes and encodes a picture
      const made = doc.coverThumbnail;
      setTimeout(() => {
        void made.call(doc).then((url) => {
          const list = repo.listBooks();
          const at = list.findIndex((b) => b.id === book.id);
          if (!url || at < 0 || list[at].cover) return;
          list[at] = { ...list[at], cover: url };
          repo.saveBooks(list);
        });
      }, COVER_DELAY_MS);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, doc, book.format, book.id]);
}
