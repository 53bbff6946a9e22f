// What the view takes from the analysis cache and the study dock (shared with the knowledge tab).
export { getBookAssets, openCreatorForBook, useAnalysisVersion, useDockStatus } from "../knowledge/deps";
