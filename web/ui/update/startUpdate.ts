import { installUpdate, type UpdateState } from "../../host/update";

/**
 * The "update now" buttons: the desktop installs the announced release; a browser has no installer,
 * so it opens the release's download address instead.
 */
export async function startUpdate(state: UpdateState): Promise<void> {
  if (await installUpdate()) return;
  const url = state.release?.url;
  if (url && /^https?:\/\//i.test(url)) window.open(url, "_blank", "noopener,noreferrer");
}
