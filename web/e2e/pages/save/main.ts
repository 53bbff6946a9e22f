// Test-only page (never part of the production build): the save routine's canvas helpers for the
// end-to-end test.
import { rasterizeSvg } from "../../../host/save";

declare global {
  interface Window {
    __saveProbe?: { rasterizeSvg: typeof rasterizeSvg };
  }
}

window.__saveProbe = { rasterizeSvg };
