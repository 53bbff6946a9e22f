// What a host hands the page-turn view, and what the view hands back.
import type { BlockRange, BookDocument, LayoutOptions, RenderTask } from "../../formats";
import type { Mark } from "../../store/records";
import type { CurlRendererFactory } from "./curlRenderer";
import type { PageImage } from "./paintPage";
import type { SelectionReport } from "../marks/types";
import type { SelectionEngine, UseSelectionEngine } from "./selectionSeam";

export type FlipMode = "curl" | "slide" | "fade";

/** The selection engine's report; the view passes it through. */
export type { SelectionReport };

/** The selection commands a host may call (a long press from outside the view, the loupe). */
export type SelectionApi = Pick<SelectionEngine, "selectWordAt" | "extendTo" | "commitSelection" | "loupeAt">;

/** Paints page `page` at `width` × `height` CSS pixels; the view cancels the task when it no longer wants the page. */
export type PagePainter = (page: number, width: number, height: number) => RenderTask<PageImage>;

export interface FlipViewProps {
  /** Unknown modes curl. */
  mode: FlipMode | (string & {});
  pageCount: number;
  page: number;
  onPageChange(page: number): void;
  renderPage: PagePainter;
  /** The box the page is fitted into, and the page's width / height. */
  boxW: number;
  boxH: number;
  aspect: number;
  /** A page box bigger than the view (zoomed in): the view scrolls. */
  stage?: { w: number; h: number };
  selectionMode?: boolean;
  tapToSelect?: boolean;
  /** Turns up and down instead of sideways. */
  vertical?: boolean;
  tapToFlip?: boolean;
  dragEnabled?: boolean;
  /** Right-to-left books turn the other way. */
  rtl?: boolean;
  doc?: BookDocument | null;
  marks?: Mark[];
  opts?: LayoutOptions;
  onSelection?(report: SelectionReport): void;
  selectionApiRef?: { current: SelectionApi | null };
  onHandlesChange?(handles: SelectionEngine["handles"], dragHandle: SelectionEngine["dragHandle"]): void;
  /** Bump to clear the selection. */
  clearSelection?: number;
  highlight?: BlockRange | null;
  /** The selection engine hook; without one the overlay shows marks and the search hit only. Keep it fixed. */
  useSelectionEngine?: UseSelectionEngine;
  /** Makes the GPU curl renderer; without one (or when it yields null) the curl is drawn with CSS strips. */
  createCurlRenderer?: CurlRendererFactory;
}
