// Platform templates: the post made from the highlights in the dialog's scope (template, draft editor,
// copy, download, drafts box) and the share images (quote cards, the big-title cover, the digest card),
// saved through the save routine.
import { useMemo } from "react";
import { blobToBytes, extensionOf, saveExportBytes } from "../../host/save";
import { ShareImagePanel, pickShareQuotes, type SaveImage } from "../share";
import { PlatformDraft } from "./PlatformDraft";
import type { ExportTabProps } from "./tabs";

export const saveShareImage: SaveImage = async (blob, fileName, mime) => {
  const ext = extensionOf(fileName) || "png";
  const label = mime === "application/zip" ? "ZIP 压缩包" : "图片";
  const result = await saveExportBytes(fileName, await blobToBytes(blob), label, ext);
  if (result.canceled) throw new Error("已取消保存");
  if (!result.ok) throw new Error(result.error ?? "保存失败");
};

export function PlatformTab({ annotations, bookId, initialPlatform, pickEmphasis, onClose }: ExportTabProps) {
  const quotes = useMemo(
    () => pickShareQuotes(annotations.books.map((b) => ({ title: b.book.title, marks: b.marks }))),
    [annotations],
  );
  const bookTitle = bookId ? annotations.books.find((b) => b.book.id === bookId)?.book.title : undefined;
  const quoteTexts = useMemo(() => quotes.map((q) => q.quote), [quotes]);
  return (
    <>
      <PlatformDraft annotations={annotations} bookId={bookId} bookTitle={bookTitle} initialPlatform={initialPlatform} quotes={quoteTexts} onClose={onClose} />
      <ShareImagePanel quotes={quotes} bookTitle={bookTitle} save={saveShareImage} pickEmphasis={pickEmphasis} />
    </>
  );
}
