// Comic books (.cbz; .cbr is refused with a hint): one image per page.
import { COMIC_NOT_ZIP, COMIC_RAR } from "../messages";
import { isRarArchive, isZipHeader } from "../sniff";
import type { FormatModule } from "../types";

export const comic: FormatModule<"comic"> = {
  key: "comic",
  extensions: ["cbz", "cbr"],
  kind: "paged",
  pageSettings: "comic",
  sniff: isZipHeader,
  signature: isRarArchive,
  refuse: (head) => (isRarArchive(head) ? COMIC_RAR : isZipHeader(head) ? "" : COMIC_NOT_ZIP),
  importSteps: { check: "head", read: "comic-cover" },
  probe: async (source) => (await import("./probe")).probeComic(source),
  open: async (source) => (await import("./ComicBook")).ComicBook.load(source),
  // the loader's code (the archive reader) loads while the book's bytes are read
  warm: () => void import("./ComicBook").catch(() => {}),
};
