// The front page as an image for the CSS curl. Taken only while the strips may need it, and by
// preference as an object URL encoded off the main thread.
import { useCallback, useEffect, useRef, useState } from "react";

export interface Snapshot {
  url: string;
  /** The front-page version the image shows; the strips use it only while it is current. */
  version: number;
}

export function useSnapshot() {
  const [snap, setSnap] = useState<Snapshot | null>(null);
  const current = useRef<Snapshot | null>(null);
  const wanted = useRef(-1);

  const put = useCallback((next: Snapshot | null) => {
    const old = current.current;
    if (old && old.url !== next?.url && old.url.startsWith("blob:")) URL.revokeObjectURL(old.url);
    current.current = next;
    setSnap(next);
  }, []);

  /** Encodes now, on the main thread; used when a turn starts before the background encoding landed. */
  const takeNow = useCallback(
    (canvas: HTMLCanvasElement | null, version: number) => {
      wanted.current = version;
      if (current.current?.version === version || !canvas) return;
      let url: string | null = null;
      try {
        url = canvas.toDataURL() || null;
      } catch {
        url = null; // a canvas that cannot be read leaves no snapshot
      }
      put(url ? { url, version } : null);
    },
    [put],
  );

  const take = useCallback(
    (canvas: HTMLCanvasElement | null, version: number) => {
      wanted.current = version;
      if (current.current?.version === version || !canvas) return;
      if (typeof canvas.toBlob !== "function" || typeof URL.createObjectURL !== "function") return takeNow(canvas, version);
      try {
        canvas.toBlob((blob) => {
          if (!blob || wanted.current !== version || current.current?.version === version) return;
          put({ url: URL.createObjectURL(blob), version });
        });
      } catch {
        put(null);
      }
    },
    [put, takeNow],
  );

  useEffect(() => () => put(null), [put]);
  return { snap, take, takeNow, current };
}
