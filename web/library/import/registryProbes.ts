// The import's probes, taken from the format registry: each format that has a probe answers for its files;
// the others keep the empty answers of NO_PROBES.
import { findFormat } from "../../formats/registry";
import { NO_PROBES, type Probes } from "../types";

const probeOf = (key: string) => findFormat(key)?.probe;

export function registryProbes(fallback: Probes = NO_PROBES): Probes {
  return {
    async probeMobiForImport(bytes) {
      const probe = probeOf("mobi");
      return probe ? { kf8: false, ...(await probe(bytes)) } : fallback.probeMobiForImport(bytes);
    },
    async probePdfForImport(blob) {
      const probe = probeOf("pdf");
      if (!probe) return fallback.probePdfForImport(blob);
      const { title, author, pageCount, cover } = await probe(blob);
      return { title, author, pageCount, cover };
    },
    async comicCoverThumbnail(blob) {
      const probe = probeOf("comic");
      return probe ? (await probe(blob)).cover : fallback.comicCoverThumbnail(blob);
    },
    async extractEmbeddedCover(book, blob) {
      if (book.cover) return book.cover;
      const probe = probeOf(book.format);
      return probe ? (await probe(blob)).cover : fallback.extractEmbeddedCover(book, blob);
    },
  };
}
