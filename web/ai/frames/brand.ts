// The brand lines of the study tools: the dock footer, exported pictures and the deep-analysis prompt read the
// one brand record that the exported pictures' strip carries.
import { BRAND, brandLine as lineOf } from "../../notes/structured";

/** "Quillmar | slogan". */
export const brandLine = (): string => lineOf(BRAND);

/** The download page: the link of exported pictures. */
export const downloadPageUrl = (): string => BRAND.download;
