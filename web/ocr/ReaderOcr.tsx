// What the reader shows of OCR for a scanned PDF: the badge, and the install guide that opens by itself once
// when no OCR engine is available (until the user closes it; the badge opens it again whenever clicked).
import { useEffect, useState } from "react";
import { isDesktopRuntime } from "../host/bridge";
import { GUIDE_DISMISSED_KEY } from "./messages";
import { getOcrProbe, whenOcrReady } from "./ocrQueue";
import { OcrInstallGuide } from "./OcrInstallGuide";
import { OcrScanBadge } from "./OcrScanBadge";
import { sourcePath } from "./trigger";

/** The file OCR reads for a book: its own PDF, never an OCR'd copy it was opened from. */
export function ocrSourceOf(book: { sourceRef: string; originRef?: string }, desktop = isDesktopRuntime()): string {
  if (book.originRef) return book.originRef;
  return sourcePath(book.sourceRef, desktop);
}

function guideDismissed(): boolean {
  try {
    return localStorage.getItem(GUIDE_DISMISSED_KEY) === "1";
  } catch {
    return false;
  }
}

function dismissGuide(): void {
  try {
    localStorage.setItem(GUIDE_DISMISSED_KEY, "1");
  } catch {
    // asked again next time
  }
}

export interface ReaderOcrBadgeProps {
  book: { id: string; sourceRef: string; originRef?: string; pageCount: number };
  /** The page count of the open document, used when the shelf does not know it yet. */
  pages?: number;
}

export function ReaderOcrBadge({ book, pages }: ReaderOcrBadgeProps) {
  const [autoGuide, setAutoGuide] = useState(false);
  useEffect(() => {
    let live = true;
    void whenOcrReady().then(() => {
      const probe = getOcrProbe();
      if (live && probe && !probe.available && !guideDismissed()) setAutoGuide(true);
    });
    return () => {
      live = false;
    };
  }, [book.id]);
  return (
    <>
      <OcrScanBadge bookId={book.id} srcPath={ocrSourceOf(book)} pages={book.pageCount || pages || 0} />
      <OcrInstallGuide
        open={autoGuide}
        onClose={() => {
          dismissGuide();
          setAutoGuide(false);
        }}
      />
    </>
  );
}
