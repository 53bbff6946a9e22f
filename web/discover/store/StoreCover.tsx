// A result's cover. In a browser the catalogue's image is shown directly; the desktop's content policy
// admits only the page's own, data and blob images, so there the bytes are fetched and shown as a blob
// address. Anything that fails shows the placeholder with the title's first character.
import { useEffect, useState } from "react";
import { isDesktopRuntime } from "../../host";
import { httpUrl } from "./endpoints";

const COVER_LIMIT_MS = 12_000;

function useDesktopCover(url: string | null): string | null {
  const [shown, setShown] = useState<string | null>(null);
  useEffect(() => {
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
  const url = httpUrl(cover);
  const desktop = isDesktopRuntime();
  const fetched = useDesktopCover(desktop ? url : null);
  const [broken, setBroken] = useState(false);
  const src = desktop ? fetched : url;
  if (!src || broken) return <div className="store-cover-ph">{Array.from(title)[0] ?? "?"}</div>;
  return <img className="store-cover" src={src} alt="" loading="lazy" onError={() => setBroken(true)} />;
}
