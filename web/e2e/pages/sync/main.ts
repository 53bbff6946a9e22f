// Test-only page (never part of the production build): the sync foundations with the page's secret
// store loaded, for the end-to-end test.
import * as sync from "../../../sync";

declare global {
  interface Window {
    __syncProbe?: { sync: typeof sync; ready: Promise<string> };
  }
}

window.__syncProbe = { sync, ready: sync.loadAuthToken() };
