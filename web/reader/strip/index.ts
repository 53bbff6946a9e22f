// The continuous strip view and the comic extras of the export panel.
export { StripView, type StripViewProps } from "./StripView";
export { stripLayout, renderWindow, pageAtY, initialTop, STRIP_GAP } from "./stripLayout";
export { StripImages, STRIP_IMAGE_BUDGET } from "./stripImages";
export {
  comicFileBase,
  exportComicCover,
  comicPageImageUrl,
  printComicPages,
  printRange,
  COMIC_PRINT_STYLE,
  COMIC_PRINT_BLOCKED,
  type ComicPages,
  type PrintQuality,
  type PrintOptions,
} from "./comicPrint";
