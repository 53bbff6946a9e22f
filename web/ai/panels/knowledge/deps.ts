// What the panel takes from the analysis cache and the study dock.
export { getBookAssets, openCreatorForBook, useAnalysisVersion } from "../../cache";
export { useDockStatus } from "../../dock";
