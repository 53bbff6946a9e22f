// Opening a MOBI/AZW3 book as the app does.
import type { FlowBook } from "../flow/FlowBook";
import { loadImage } from "../loadImage";
import type { BookBytes } from "../txt/TxtBook";
import { loadMobiBook } from "./MobiBook";

export const openMobiBook = (file: BookBytes): Promise<FlowBook> => loadMobiBook(file, loadImage);
