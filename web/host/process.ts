// Ending and relaunching the application (plugin "process"). The host first lets the page persist
// its pending writes. In a browser, exit closes the tab where the browser allows it and relaunch
// reloads the page.
import { invoke, isDesktopRuntime } from "./bridge";

/** The page's last work before the host exits or relaunches (flush and persist); up to two seconds. */
export { onBeforeExit } from "./bridge";

export async function exit(code = 0): Promise<void> {
  if (!isDesktopRuntime()) {
    window.close();
    return;
  }
  await invoke<null>("plugin:process|exit", { code });
}

/** Starts the application anew (after an update has been installed). */
export async function relaunch(): Promise<void> {
  if (!isDesktopRuntime()) {
    window.location.reload();
    return;
  }
  await invoke<null>("plugin:process|restart", {});
}
