// The open book's mind map over the reader, opened from the top bar (or with the "mind" study task).
import { Suspense, useEffect, useRef, useState } from "react";
import type { BookDocument, BookFullText } from "../../formats";
import { MindMapView } from "../../notes";

const NO_TEXT: BookFullText = { text: "", truncated: false, chapters: [] };

export function ReaderMindMap(p: { bookId: string; title: string; doc: BookDocument | null; onJump(blockIdx: number): void; onClose(): void }) {
  const [full, setFull] = useState<BookFullText | null>(null);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    let live = true;
    const read = p.doc?.fullText ? p.doc.fullText() : Promise.resolve(NO_TEXT);
    read.then(
      (f) => live && setFull(f),
      () => live && setFull(NO_TEXT),
    );
    return () => {
      live = false;
    };
  }, [p.doc]);
  useEffect(() => box.current?.focus(), []);
  const loading = <div className="rd-mind-loading">正在读取全书结构…</div>;
  return (
    <div
      ref={box}
      className="rd-mind"
      tabIndex={-1}
      onKeyDown={(e) => {
        // Escape closes the map, not the reader; other keys do not turn pages underneath
        e.stopPropagation();
        if (e.key === "Escape") p.onClose();
      }}
    >
      {full ? (
        <Suspense fallback={loading}>
          <MindMapView bookId={p.bookId} title={p.title} full={full} onJump={p.onJump} onClose={p.onClose} embed={false} />
        </Suspense>
      ) : (
        loading
      )}
    </div>
  );
}
