// Images of an HTML book: each source becomes a marker (remote), an image block with a registered way to
// get its bytes (data URL, archive entry, file next to the page on disk), or nothing. The registered
// sources are then decoded eight at a time and their pictures put into the blocks.
import { mediaOfName, type DecodeImage, type Picture } from "../loadImage";
import { platform } from "../platform";
import type { BookBlock, ImageBlock } from "../types";
import { resolveLocalPath } from "./localPath";

export type { DecodeImage, Picture };

export const REMOTE_IMAGE_MARKER = "〔远程图片已拦截〕";


export interface ImageSourcesOptions {
  /** The entries of an HTMLZ book, the main entry's folder, and how a reference names an entry. */
  archive?: { bytes(name: string): Uint8Array | null | undefined; folder: string; resolve(folder: string, href: string): string };
  /** Path of the page on disk, and how to read a file next to it. */
  basePath?: string;
  readLocal?: (path: string) => Promise<Uint8Array>;
}

interface Source {
  bytes(): Promise<Uint8Array>;
  media: string;
}

const IGNORED_SCHEMES = ["javascript:", "vbscript:", "blob:", "file:", "about:"];
const DATA_URL = /^data:image\/([a-z0-9_.+-]+);base64,([a-z0-9+/=\s]*)$/i;

function decodeBase64(payload: string): Uint8Array | null {
  try {
    const bin = atob(payload.replace(/\s+/g, ""));
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  } catch {
    return null;
  }
}

export class ImageSources {
  readonly sources = new Map<string, Source>();
  readonly jobs: { blockIndex: number; key: string }[] = [];

  constructor(private readonly options: ImageSourcesOptions = {}) {}

  /** The image step: appends what the source gives to `blocks`. */
  readonly step = (source: string, alt: string, blocks: BookBlock[]): void => {
    const s = source.trim();
    const lower = s.toLowerCase();
    if (IGNORED_SCHEMES.some((p) => lower.startsWith(p))) return;
    if (/^https?:/.test(lower) || lower.startsWith("//")) {
      blocks.push({ type: "quote", text: REMOTE_IMAGE_MARKER });
      return;
    }
    const registered = this.register(s, lower);
    if (!registered) return;
    this.jobs.push({ blockIndex: blocks.length, key: registered });
    blocks.push({ type: "img", image: null, ratio: 1, alt });
  };

  /** Registers the source's bytes; returns its key, or null when the source gives no image. */
  private register(s: string, lower: string): string | null {
    if (lower.startsWith("data:")) {
      const m = DATA_URL.exec(s);
      const bytes = m && decodeBase64(m[2]);
      if (!m || !bytes) return null;
      if (!this.sources.has(s)) this.sources.set(s, { bytes: async () => bytes, media: `image/${m[1].toLowerCase()}` });
      return s;
    }
    const { archive, basePath, readLocal } = this.options;
    if (archive) {
      let name: string;
      try {
        name = archive.resolve(archive.folder, s);
      } catch {
        return null;
      }
      const bytes = archive.bytes(name);
      if (!bytes) return null;
      if (!this.sources.has(name)) this.sources.set(name, { bytes: async () => bytes, media: mediaOfName(name) });
      return name;
    }
    if (basePath && readLocal) {
      const path = resolveLocalPath(basePath, s);
      if (!path) return null;
      if (!this.sources.has(path)) this.sources.set(path, { bytes: () => readLocal(path), media: mediaOfName(path) });
      return path;
    }
    return null;
  }

  /** Decodes the registered sources eight at a time; a source that fails leaves its blocks empty. */
  async decodeInto(blocks: BookBlock[], decode: DecodeImage): Promise<void> {
    const keys = [...this.sources.keys()];
    for (let i = 0; i < keys.length; i += 8) {
      if (i > 0) await platform().yieldToEventLoop();
      await Promise.all(
        keys.slice(i, i + 8).map(async (key) => {
          const src = this.sources.get(key)!;
          let pic: Picture;
          try {
            pic = await decode(await src.bytes(), src.media);
          } catch {
            return;
          }
          for (const job of this.jobs) {
            const block = blocks[job.blockIndex];
            if (job.key !== key || block?.type !== "img") continue;
            (block as ImageBlock).image = pic.image;
            (block as ImageBlock).ratio = pic.height / Math.max(1, pic.width);
          }
        }),
      );
    }
  }
}
