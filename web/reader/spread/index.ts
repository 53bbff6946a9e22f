// The two-page spread view.
export { SpreadView, type SpreadViewProps } from "./SpreadView";
export { spreadPair, spreadTarget, leafDirection, leafPage, lastSpread, spreadPageSize, SPREAD_TURN_MS } from "./spreadMath";
