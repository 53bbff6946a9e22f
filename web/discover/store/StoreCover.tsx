// A result's cover. The page's content policy admits only its own, data and blob images, so the cover's
// bytes are fetched (remote connections are allowed) and shown as a blob address; anything that fails
// shows the placeholder with the title's first character.
import { useEffect, useState } from "react";
import { httpUrl } from "./endpoints";

const COVER_LIMIT_MS = 12_000;

function useCoverBlobUrl(url: string | null): string | null {
  const [shown, setShown] = useState<string | null>(null);
  useEffect(() => {
    setShown(null);
    if (!url) return;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), COVER_LIMIT_MS);
    let made: string | null = null;
    fetch(url, { signal: controller.signal })
      .then((res) => (res.ok ? res.blob() : null))
      .then((blob) => {
        if (!blob || controller.signal.aborted || !blob.type.startsWith("image/")) return;
        made = URL.createObjectURL(blob);
        setShown(made);
      })
      .catch(() => undefined)
      .finally(() => clearTimeout(timer));
    return () => {
      controller.abort();
      clearTimeout(timer);
      if (made) URL.revokeObjectURL(made);
    };
  }, [url]);
  return shown;
}

export function StoreCover({ cover, title }: { cover: string | null; title: string }) {
  const src = useCoverBlobUrl(httpUrl(cover));
  const [broken, setBroken] = useState(false);
  if (!src || broken) return <div className="store-cover-ph">{Array.from(title)[0] ?? "?"}</div>;
  return <img className="store-cover" src={src} alt="" onError={() => setBroken(true)} />;
}
