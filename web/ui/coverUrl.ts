// Covers on screen. A book's cover is kept and passed around as a data URL; an <img> shows it through an
// object URL made from its bytes instead, so the page does not hold a second copy of the text in every image
// and the engine decodes the bytes it already has. One object URL per cover, however many places show it;
// it is revoked a moment after the last of them stops showing it (the moment lets a card that is drawn
// again, or moved, keep the same address).
import { useEffect, useReducer } from "react";

/** Making and revoking object URLs (the page's `URL` in the app; fakes in tests). */
export interface ObjectUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

interface Entry {
  url: string;
  users: number;
  timer: ReturnType<typeof setTimeout> | null;
}

/** The bytes of a `data:` URL as a Blob of its type; null for anything else or a malformed one. */
export function dataUrlBlob(url: string): Blob | null {
  const comma = url.indexOf(",");
  if (!url.startsWith("data:") || comma < 0) return null;
  const head = url.slice(5, comma).split(";");
  const type = head[0] || "text/plain";
  const body = url.slice(comma + 1);
  try {
    if (head.slice(1).includes("base64")) {
      const bin = atob(body.replace(/\s+/g, ""));
      const bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      return new Blob([bytes], { type });
    }
    return new Blob([decodeURIComponent(body)], { type });
  } catch {
    return null;
  }
}

function pageUrls(): ObjectUrls | null {
  if (typeof URL === "undefined" || typeof URL.createObjectURL !== "function" || typeof Blob === "undefined") return null;
  return { create: (blob) => URL.createObjectURL(blob), revoke: (url) => URL.revokeObjectURL(url) };
}

/** The object URLs of the covers on screen, shared per cover and counted by who shows them. */
export class CoverUrls {
  private readonly entries = new Map<string, Entry>();

  constructor(
    private readonly urls: ObjectUrls | null = pageUrls(),
    /** How long an address nobody shows is kept before it is revoked. */
    private readonly graceMs = 1000,
  ) {}

  /**
   * The address an <img> shows for the cover: its object URL, made on first use. A cover that is not a data
   * URL, that cannot be decoded, or a page without object URLs shows the cover as it is.
   */
  shown(cover: string): string {
    const known = this.entries.get(cover);
    if (known) return known.url;
    const blob = this.urls && cover.startsWith("data:") ? dataUrlBlob(cover) : null;
    if (!blob || !this.urls) return cover;
    const entry: Entry = { url: this.urls.create(blob), users: 0, timer: null };
    this.entries.set(cover, entry);
    this.letGo(cover, entry); // made for a drawing that may never be shown
    return entry.url;
  }

  /** Marks the cover as shown until the returned function is called. */
  hold(cover: string): () => void {
    this.shown(cover);
    const entry = this.entries.get(cover);
    if (!entry) return () => undefined;
    entry.users++;
    if (entry.timer !== null) clearTimeout(entry.timer);
    entry.timer = null;
    let held = true;
    return () => {
      if (!held) return;
      held = false;
      entry.users--;
      this.letGo(cover, entry);
    };
  }

  /** How many covers have an object URL now. */
  get size(): number {
    return this.entries.size;
  }

  private letGo(cover: string, entry: Entry): void {
    if (entry.users > 0 || entry.timer !== null) return;
    entry.timer = setTimeout(() => {
      entry.timer = null;
      if (entry.users > 0 || this.entries.get(cover) !== entry) return;
      this.entries.delete(cover);
      this.urls?.revoke(entry.url);
    }, this.graceMs);
  }
}

/** The page's covers on screen. */
export const coverUrls = new CoverUrls();

/**
 * The address to put in an <img> for a cover (null for none): the cover's shared object URL while the
 * component shows it.
 */
export function useCoverUrl(cover: string | null | undefined, urls: CoverUrls = coverUrls): string | null {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const shown = cover ? urls.shown(cover) : null;
  useEffect(() => {
    if (!cover) return;
    const release = urls.hold(cover);
    // an address drawn long before this ran may have been revoked and made again: draw the current one
    if (urls.shown(cover) !== shown) redraw();
    return release;
  }, [cover, urls, shown]);
  return shown;
}
