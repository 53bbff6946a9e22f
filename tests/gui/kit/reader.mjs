// The reader's page views as the desktop tests see them: a text book in a wide landscape window opens as a
// two-page spread (`.spread-root`), anything else as single pages (`.flip-root`).

/** Script: the page view is at rest with its first page painted, single page or spread. */
export const PAGES_IDLE = `const v = document.querySelector(".flip-root, .spread-root");
  return v?.getAttribute("data-phase") === "idle" && !!document.querySelector(".flip-front canvas, .sp-left .sp-canvas");`;

/** The canvases of the pages shown: the single page, or the spread's left and right pages. */
export const SHOWN_PAGES = ".flip-front canvas, .sp-half .sp-canvas";

/** Script: the bottom bar shows page `n` first (a single page "n", or a spread "n-(n+1)"), at rest. */
export const SHOWS_PAGE = (n) => `const no = document.querySelector(".rd-page-no")?.textContent ?? "";
  return (no === "${n}" || no.startsWith("${n}-")) && document.querySelector(".flip-root, .spread-root")?.getAttribute("data-phase") === "idle";`;
