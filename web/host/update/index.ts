// Update check and install: the page's one update state.
export { compareVersions, parseUpdateManifest, type UpdateRelease } from "./versions";
export { updateStatusText, percent, type UpdateState, type UpdateStatus } from "./state";
export { runUpdateCheck, setUpdateManifestUrl, isUpdateCheckDue, CHECK_INTERVAL_MS } from "./check";
export { checkForUpdate, installUpdate, dismissUpdate, getUpdateState, subscribeUpdateState, setRunningVersion, runningVersion } from "./store";
